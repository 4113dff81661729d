// The ".bfly" container: a 68-byte header, a table of 16-byte entries and the
// entries' data. Entry 0 is the model, then an optional alpha map, then the
// textures. BflyFile opens and validates one file, keeps its header and table,
// seeks to an entry and reads its data sequentially; once a seek or read has
// failed, the file stays failed until it is closed.
#ifndef GOSSAMIRE_FORMATS_BFLY_FILE_H
#define GOSSAMIRE_FORMATS_BFLY_FILE_H

#include <cstdint>
#include <cstdio>
#include <memory>

#include "formats/bfly_format.h"

struct BflyHeader {
  char Name[BflyNameSize] = {};  // always zero-terminated after Open
  char Magic[BflyMagicSize] = {};
  uint8_t VersionMinor = 0;
  uint8_t VersionMajor = 0;
  uint32_t Flags = 0;
  uint32_t EntryCount = 0;
  uint32_t SizeCheck = 0;
  uint32_t TableOffset = 0;
  uint8_t ModelScale = 0;
  uint8_t HasAlphaMap = 0;
};

struct BflyEntry {
  uint32_t Offset = 0;
  uint32_t Kind = 0;
  uint32_t TransparencyMode = 0;
};

// Why Open refused a file (for tools; the module only looks at the boolean).
enum class BflyError {
  None,
  NoFile,       // cannot be opened or measured
  ShortHeader,  // fewer than 68 bytes
  Magic,        // not "BFLY"
  SizeCheck,    // length does not match the stored complement
  Version,      // above 1.0
  EntryTable,   // table cannot be allocated or read
};

const char* BflyErrorText(BflyError error);

class BflyFile {
 public:
  BflyFile() = default;
  ~BflyFile() { Close(); }
  BflyFile(const BflyFile&) = delete;
  BflyFile& operator=(const BflyFile&) = delete;

  // Opens and validates the file at path; true with the entry table loaded.
  bool Open(const char* path);
  // The same for a stream the caller has opened for binary reading; the
  // BflyFile takes it over and closes it (even when validation fails).
  bool OpenStream(std::FILE* stream);
  // Seeks to entry index's data; false without moving when there is no such
  // entry or the file is failed.
  bool SelectEntry(int32_t index);
  // Reads count bytes at the current position. A short read delivers what was
  // there and fails the file; a failed file delivers nothing. True when all
  // count bytes were read.
  bool Read(void* buffer, std::size_t count);
  // Bytes from the current position to the end of the file; 0 when the file
  // is not open or failed. Readers compare a stored count with it before they
  // allocate for the count, so a few forged bytes cannot ask for megabytes.
  uint32_t Remaining() const;
  bool IsOpen() const { return Stream != nullptr; }
  bool IsFailed() const { return Failed; }
  void Close();

  int32_t FileLength = 0;
  BflyHeader Header;
  std::unique_ptr<BflyEntry[]> Entries;
  BflyError Error = BflyError::None;

 private:
  bool Fail(BflyError error);
  bool Validate();
  bool Seek(uint32_t offset);

  std::FILE* Stream = nullptr;
  bool Failed = false;
};

#endif
