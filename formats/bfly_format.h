// The ".bfly" container's layout, shared by its reader, its writers and the
// tests' fixtures: a 68-byte header, a table of 16-byte entries and the
// entries' data. Numbers are little-endian; offsets count from the start of
// the header or of an entry.
#ifndef GOSSAMIRE_FORMATS_BFLY_FORMAT_H
#define GOSSAMIRE_FORMATS_BFLY_FORMAT_H

#include <cstdint>

constexpr uint32_t BflyHeaderSize = 68;
constexpr uint32_t BflyEntrySize = 16;

constexpr char BflyMagic[] = "BFLY";
constexpr uint32_t BflyMagicSize = 4;
// The newest version this reader accepts.
constexpr uint8_t BflyVersionMajor = 1;
constexpr uint8_t BflyVersionMinor = 0;
// The name field, zero-padded; a name keeps its terminator within it.
constexpr uint32_t BflyNameSize = 40;
// The largest length the size check can describe and a 32-bit signed length
// can measure.
constexpr uint32_t BflyLargestFile = 0x7FFFFFFF;

// Header fields: the 4-byte numbers are unsigned; the bytes at 46, 47, 64 and
// 67 are padding.
constexpr uint32_t BflyNameAt = 0;
constexpr uint32_t BflyMagicAt = 40;
constexpr uint32_t BflyVersionMinorAt = 44;
constexpr uint32_t BflyVersionMajorAt = 45;
constexpr uint32_t BflyFlagsAt = 48;
constexpr uint32_t BflyEntryCountAt = 52;
constexpr uint32_t BflySizeCheckAt = 56;  // the complement of the file length
constexpr uint32_t BflyTableOffsetAt = 60;
constexpr uint32_t BflyModelScaleAt = 65;
constexpr uint32_t BflyHasAlphaMapAt = 66;

// Entry fields, 4-byte numbers; the first 4 bytes are unused.
constexpr uint32_t BflyEntryOffsetAt = 4;
constexpr uint32_t BflyEntryKindAt = 8;
constexpr uint32_t BflyEntryModeAt = 12;

// Entry kinds. Entry 0 is the model; the reader tests the kind of textures
// only, and the writers give the alpha map the texture kind too.
constexpr uint32_t BflyKindModel = 0;
constexpr uint32_t BflyKindTexture = 1;

// Transparency modes of a texture in a file without alpha map.
constexpr uint32_t BflyModeOpaque = 0;
constexpr uint32_t BflyModeColourKey = 1;
constexpr uint32_t BflyModeBrightness = 2;

#endif
