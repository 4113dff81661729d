/*
 * Turns a description of a butterfly file into its bytes, and optionally saves them.
 * EncodeBflyFile first checks the limits, then lays out a zeroed header and table, fills in their
 * fields and appends the data. WriteBflyFile encodes completely before it opens the path, so a
 * refused description leaves an existing file untouched.
 */
#include "tools/bflywrite/bfly_writer.h"

#include <cstdio>
#include <cstring>

#include "tools/bflywrite/byte_writer.h"

using namespace bflywrite;

namespace {

// Callers may pass a null error when they do not want the reason.
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool CheckSpec(const BflyWriteSpec& layout, std::string* error) {
  // The field keeps one byte for the terminating zero, hence >= and not >.
  if (layout.Name.size() >= BflyNameSize) {
    SetError(error, "name is longer than 39 bytes");
    return false;
  }
  if (layout.Name.find('\0') != std::string::npos) {
    SetError(error, "name holds a zero byte");
    return false;
  }
  // Added up in 64 bits so that the sum cannot wrap before the test. Passing it is what makes the
  // 32-bit count, offsets and length in EncodeBflyFile sufficient.
  uint64_t total = BflyHeaderSize + BflyEntrySize * uint64_t(layout.Entries.size());
  for (const BflyWriteEntry& e : layout.Entries) total += e.Data.size();
  if (total > BflyLargestFile) {
    SetError(error, "file would be larger than 2 GiB");
    return false;
  }
  return true;
}

}  // namespace

bool EncodeBflyFile(const BflyWriteSpec& layout, std::vector<uint8_t>* out, std::string* error) {
  if (!CheckSpec(layout, error)) return false;
  const uint32_t count = static_cast<uint32_t>(layout.Entries.size());
  const uint32_t table_offset = BflyHeaderSize;

  // The header and the table are fixed-size fields, zero where unused; the
  // size check is set once the length is known.
  out->assign(BflyHeaderSize + count * BflyEntrySize, 0);
  // This pointer holds only while out does not grow; it must not be used once PutBytes has begun
  // appending data.
  uint8_t* header = out->data();
  // No terminator is copied: the zero fill supplies it.
  std::memcpy(header + BflyNameAt, layout.Name.data(), layout.Name.size());
  std::memcpy(header + BflyMagicAt, BflyMagic, BflyMagicSize);
  header[BflyVersionMinorAt] = layout.VersionMinor;
  header[BflyVersionMajorAt] = layout.VersionMajor;
  PatchU32(out, BflyFlagsAt, layout.Flags);
  PatchU32(out, BflyEntryCountAt, count);
  PatchU32(out, BflyTableOffsetAt, table_offset);
  header[BflyModelScaleAt] = layout.ModelScale;
  header[BflyHasAlphaMapAt] = layout.HasAlphaMap ? 1 : 0;

  // Data begin right behind the table. If the table ends at T and the first two entries hold 100
  // and 50 bytes, their offsets are T and T + 100. The appending loop below must keep the same
  // order.
  uint32_t data_offset = table_offset + count * BflyEntrySize;
  for (uint32_t i = 0; i < count; ++i) {
    const BflyWriteEntry& e = layout.Entries[i];
    const size_t entry = table_offset + i * BflyEntrySize;
    PatchU32(out, entry + BflyEntryOffsetAt, data_offset);
    PatchU32(out, entry + BflyEntryKindAt, e.Kind);
    PatchU32(out, entry + BflyEntryModeAt, e.TransparencyMode);
    data_offset += static_cast<uint32_t>(e.Data.size());
  }
  for (const BflyWriteEntry& e : layout.Entries) PutBytes(out, e.Data.data(), e.Data.size());

  // The complement of the final length, so it has to come after all the data: 1000 bytes (0x3E8)
  // give 0xFFFFFC17.
  PatchU32(out, BflySizeCheckAt, ~static_cast<uint32_t>(out->size()));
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
  // Closing flushes buffered bytes, so a full disk may show up only here. The file is closed even
  // after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    SetError(error, "cannot write " + path);
    return false;
  }
  return true;
}
