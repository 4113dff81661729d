// Writes the butterfly data file (".bfly"): a 68-byte header, the entry table
// right after it, then each entry's data in table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bfly_format.h"

struct BflyWriteEntry {
  uint32_t Kind;
  uint32_t TransparencyMode;
  std::vector<uint8_t> Data;
};

struct BflyWriteSpec {
  std::string Name;
  uint8_t ModelScale = 130;
  bool HasAlphaMap = false;
  uint32_t Flags = 0;
  uint8_t VersionMajor = 1, VersionMinor = 0;
  // Entry 0 is the model; with HasAlphaMap entry 1 is the alpha map; the rest
  // are textures.
  std::vector<BflyWriteEntry> Entries;
};

// Builds the whole file in memory. Fails (with a reason in *error) for a name
// longer than 39 bytes or one holding a zero byte, or a file that would not fit
// the 32-bit signed length the reader measures.
bool EncodeBflyFile(const BflyWriteSpec& layout, std::vector<uint8_t>* out, std::string* error);

// EncodeBflyFile, then writes the bytes to path (replacing the file).
bool WriteBflyFile(const std::string& path, const BflyWriteSpec& layout, std::string* error);
