#include "fuzz/memory_file.h"

#include <cstdio>
#include <cstring>

#include "formats/bfly_file.h"

namespace {

void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

bool OpenMemory(BflyFile& file, const uint8_t* data, std::size_t size) {
  // An empty buffer cannot back a stream; an empty file behaves the same way
  // as one that is missing for every caller, so it opens nothing.
  std::FILE* stream = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
  return file.OpenStream(stream);
}

std::vector<uint8_t> WrapEntry(const uint8_t* data, std::size_t size) {
  const std::size_t prefix = BflyHeaderSize + BflyEntrySize;
  std::vector<uint8_t> out(prefix + size, 0);
  std::memcpy(out.data() + BflyNameAt, "fuzz", 4);
  std::memcpy(out.data() + BflyMagicAt, BflyMagic, BflyMagicSize);
  out[BflyVersionMajorAt] = 1;                       // version 1.0
  PutU32(out, BflyEntryCountAt, 1);
  PutU32(out, BflySizeCheckAt, ~static_cast<uint32_t>(out.size()));
  PutU32(out, BflyTableOffsetAt, BflyHeaderSize);    // the table follows the header
  out[BflyModelScaleAt] = 100;
  PutU32(out, BflyHeaderSize + BflyEntryOffsetAt, static_cast<uint32_t>(prefix));
  PutU32(out, BflyHeaderSize + BflyEntryKindAt, BflyKindTexture);
  if (size) std::memcpy(out.data() + prefix, data, size);
  return out;
}
