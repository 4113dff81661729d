#include "formats/bfly_file.h"

#include <cstring>

#include "formats/little_endian.h"
#include "formats/owned_array.h"
#include "platform/platform.h"

const char* BflyErrorText(BflyError error) {
  switch (error) {
    case BflyError::None: return "no error";
    case BflyError::NoFile: return "the file cannot be opened";
    case BflyError::ShortHeader: return "the header is shorter than 68 bytes";
    case BflyError::Magic: return "the magic is not \"BFLY\"";
    case BflyError::SizeCheck: return "the size check does not match the file length";
    case BflyError::Version: return "the version is above 1.0";
    case BflyError::EntryTable: return "the entry table cannot be read";
  }
  return "unknown error";
}

bool BflyFile::Open(const char* path) {
  Close();
  if (!path) return Fail(BflyError::NoFile);
  return OpenStream(PlatformOpenRegularFile(path));
}

bool BflyFile::OpenStream(std::FILE* stream) {
  Close();
  Stream = stream;
  if (!Stream) return Fail(BflyError::NoFile);
  if (!Validate()) {
    Close();
    return false;
  }
  Error = BflyError::None;
  return true;
}

bool BflyFile::Fail(BflyError error) {
  Error = error;
  return false;
}

bool BflyFile::Validate() {
  // A file over 2 GiB cannot carry a matching 32-bit size check and would not
  // fit FileLength, so it is refused as unmeasurable.
  if (std::fseek(Stream, 0, SEEK_END) != 0) return Fail(BflyError::NoFile);
  long length = std::ftell(Stream);
  if (length < 0 || length > static_cast<long>(BflyLargestFile)) return Fail(BflyError::NoFile);
  FileLength = static_cast<int32_t>(length);
  if (std::fseek(Stream, 0, SEEK_SET) != 0) return Fail(BflyError::NoFile);

  uint8_t raw[BflyHeaderSize];
  if (!Read(raw, sizeof raw)) return Fail(BflyError::ShortHeader);
  std::memcpy(Header.Name, raw + BflyNameAt, sizeof Header.Name);
  // The name is meant to end within its 40 bytes; make sure every user of it
  // sees a terminated string even when the file breaks that rule.
  Header.Name[sizeof Header.Name - 1] = '\0';
  std::memcpy(Header.Magic, raw + BflyMagicAt, sizeof Header.Magic);
  Header.VersionMinor = raw[BflyVersionMinorAt];
  Header.VersionMajor = raw[BflyVersionMajorAt];
  Header.Flags = LoadU32(raw + BflyFlagsAt);
  Header.EntryCount = LoadU32(raw + BflyEntryCountAt);
  Header.SizeCheck = LoadU32(raw + BflySizeCheckAt);
  Header.TableOffset = LoadU32(raw + BflyTableOffsetAt);
  Header.ModelScale = raw[BflyModelScaleAt];
  Header.HasAlphaMap = raw[BflyHasAlphaMapAt];

  if (std::memcmp(Header.Magic, BflyMagic, BflyMagicSize) != 0) return Fail(BflyError::Magic);
  if (Header.SizeCheck != ~static_cast<uint32_t>(FileLength)) return Fail(BflyError::SizeCheck);
  if (Header.VersionMajor > BflyVersionMajor ||
      (Header.VersionMajor == BflyVersionMajor && Header.VersionMinor > BflyVersionMinor)) {
    return Fail(BflyError::Version);
  }

  // A table that does not lie within the file could never be read; refusing
  // it first keeps a forged count from asking for gigabytes. An empty table
  // reads nothing, wherever it is said to lie.
  uint64_t tableEnd = static_cast<uint64_t>(Header.TableOffset) +
                      static_cast<uint64_t>(Header.EntryCount) * BflyEntrySize;
  if (Header.EntryCount > 0 && tableEnd > static_cast<uint64_t>(FileLength)) {
    return Fail(BflyError::EntryTable);
  }
  Entries = NewArray<BflyEntry>(Header.EntryCount);
  if (!Entries) return Fail(BflyError::EntryTable);
  if (!Seek(Header.TableOffset)) return Fail(BflyError::EntryTable);
  for (uint32_t i = 0; i < Header.EntryCount; ++i) {
    uint8_t entry[BflyEntrySize];
    if (!Read(entry, sizeof entry)) return Fail(BflyError::EntryTable);
    Entries[i].Offset = LoadU32(entry + BflyEntryOffsetAt);
    Entries[i].Kind = LoadU32(entry + BflyEntryKindAt);
    Entries[i].TransparencyMode = LoadU32(entry + BflyEntryModeAt);
  }
  return true;
}

bool BflyFile::Seek(uint32_t offset) {
  if (!Stream || Failed) return false;
  // Past the end nothing can be read; stopping at the end gives the same
  // result and keeps the position within what a 32-bit long can hold.
  long position = offset > static_cast<uint32_t>(FileLength) ? FileLength : static_cast<long>(offset);
  if (std::fseek(Stream, position, SEEK_SET) != 0) Failed = true;
  return !Failed;
}

bool BflyFile::SelectEntry(int32_t index) {
  if (!Stream || !Entries || Failed) return false;
  if (index < 0 || static_cast<uint32_t>(index) >= Header.EntryCount) return false;
  return Seek(Entries[index].Offset);
}

bool BflyFile::Read(void* buffer, std::size_t count) {
  if (!Stream || Failed) return false;
  if (count == 0) return true;
  if (std::fread(buffer, 1, count, Stream) != count) Failed = true;
  return !Failed;
}

uint32_t BflyFile::Remaining() const {
  if (!Stream || Failed) return 0;
  const long position = std::ftell(Stream);
  if (position < 0 || position >= FileLength) return 0;
  return static_cast<uint32_t>(FileLength - position);
}

void BflyFile::Close() {
  Entries.reset();
  if (Stream) std::fclose(Stream);
  Stream = nullptr;
  Failed = false;
}
