#include "bflywrite/bfly_writer.h"

#include <cstdio>
#include <cstring>

#include "bflywrite/byte_writer.h"

using namespace bflywrite;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool CheckSpec(const BflyWriteSpec& layout, std::string* error) {
  if (layout.Name.size() >= kBflyNameField) {
    SetError(error, "name is longer than 39 bytes");
    return false;
  }
  if (layout.Name.find('\0') != std::string::npos) {
    SetError(error, "name holds a zero byte");
    return false;
  }
  uint64_t total = kBflyHeaderSize + kBflyEntrySize * uint64_t(layout.Entries.size());
  for (const BflyWriteEntry& e : layout.Entries) total += e.Data.size();
  if (total > 0x7FFFFFFFu) {
    SetError(error, "file would be larger than 2 GiB");
    return false;
  }
  return true;
}

}  // namespace

bool EncodeBflyFile(const BflyWriteSpec& layout, std::vector<uint8_t>* out, std::string* error) {
  if (!CheckSpec(layout, error)) return false;
  out->clear();
  const uint32_t count = static_cast<uint32_t>(layout.Entries.size());
  const uint32_t table_offset = kBflyHeaderSize;

  PutFixedString(out, layout.Name, kBflyNameField);
  PutBytes(out, "BFLY", 4);
  PutU8(out, layout.VersionMinor);
  PutU8(out, layout.VersionMajor);
  PutU16(out, 0);
  PutU32(out, layout.Flags);
  PutU32(out, count);
  const size_t size_check_at = out->size();
  PutU32(out, 0);  // SizeCheck, patched once the length is known
  PutU32(out, table_offset);
  PutU8(out, 0);
  PutU8(out, layout.ModelScale);
  PutU8(out, layout.HasAlphaMap ? 1 : 0);
  PutU8(out, 0);

  uint32_t data_offset = table_offset + count * kBflyEntrySize;
  for (const BflyWriteEntry& e : layout.Entries) {
    PutU32(out, 0);
    PutU32(out, data_offset);
    PutU32(out, e.Kind);
    PutU32(out, e.TransparencyMode);
    data_offset += static_cast<uint32_t>(e.Data.size());
  }
  for (const BflyWriteEntry& e : layout.Entries) PutBytes(out, e.Data.data(), e.Data.size());

  PatchU32(out, size_check_at, ~static_cast<uint32_t>(out->size()));
  return true;
}

bool WriteBflyFile(const std::string& path, const BflyWriteSpec& layout, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodeBflyFile(layout, &bytes, error)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    SetError(error, "cannot create " + path);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    SetError(error, "cannot write " + path);
    return false;
  }
  return true;
}
