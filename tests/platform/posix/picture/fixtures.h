// Small picture files made in memory with each format's own encoder (a
// hand-written writer for BMP), and the pixels they must decode to.
#ifndef GOSSAMIRE_TESTS_PLATFORM_POSIX_PICTURE_FIXTURES_H
#define GOSSAMIRE_TESTS_PLATFORM_POSIX_PICTURE_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Top-down RGBA, 8 bits a channel: what the decoder gives.
struct Rgba {
  uint32_t Width = 0, Height = 0;
  Bytes Pixels;
  const uint8_t* At(uint32_t x, uint32_t y) const { return &Pixels[(y * Width + x) * 4]; }
};

// An indexed test picture: index (x + 3y) mod count, colour Palette[index].
struct Indexed {
  uint32_t Width = 0, Height = 0;
  int Count = 0;
  std::vector<uint8_t> Index;     // Width × Height, top-down
  std::vector<uint32_t> Palette;  // 0xRRGGBB
};
Indexed MakeIndexed(uint32_t width, uint32_t height, int count, bool primariesOnly = false);
// Two halves, side by side (across) or one above the other: index 0, red,
// on the left or top; index 1, blue, on the right or bottom.
Indexed MakeHalves(uint32_t width, uint32_t height, bool across);

// A file and the pixels it must decode to.
struct Fixture {
  Bytes File;
  Rgba Expected;
};

struct BmpLayout {
  int Bits = 24;             // 1, 4, 8, 16, 24, 32
  uint32_t HeaderBytes = 40; // 12, 40, 56, 108, 124
  bool TopDown = false;
  bool Bitfields = false;    // 16 bits as 5-6-5, 32 bits as B-G-R-A masks
  bool Alpha = false;        // 32 bits: a real alpha (0x80) in the fourth byte
  int TableCount = -1;       // colour table entries written; -1: 1 << Bits
  bool LastRowUnpadded = false;  // the file ends at the last row's last pixel
};
Fixture BmpFile(const Indexed& picture, const BmpLayout& layout);

struct PngLayout {
  enum Kind { Palette, Gray, Gray2, GrayAlpha, Rgb16, Rgba8 } Type = Rgba8;
  bool Trns = false;       // Palette: entry 1 half transparent
  bool Interlaced = false;
};
Fixture PngFile(const Indexed& picture, const PngLayout& layout);
// PNG chunks with their CRC, to forge headers.
void FixPngCrcs(Bytes* png);

struct GifLayout {
  bool LocalPalette = false;
  int Transparent = -1;    // index marked transparent
  bool Interlaced = false;
  uint32_t ScreenWidth = 0, ScreenHeight = 0;  // 0: the picture's size
  uint32_t Left = 0, Top = 0;
  int TableCount = 0;      // 0: Count rounded up to a power of two
};
Fixture GifFile(const Indexed& picture, const GifLayout& layout);

// JPEG of quadrants (red, green, blue, white) or grey quadrants, with an
// APP1 segment of these bytes when there are any.
Fixture JpegFile(uint32_t width, uint32_t height, bool gray, bool progressive = false,
                 const Bytes& app1 = {});
// An Exif segment (APP1 bytes) whose IFD0 holds entries (tag, type, count,
// value); little-endian ("II") or big-endian ("MM").
struct ExifEntry {
  uint16_t Tag = 0x0112, Type = 3;
  uint32_t Count = 1, Value = 1;
};
Bytes ExifSegment(const std::vector<ExifEntry>& entries, bool bigEndian);
Fixture WebpFile(const Indexed& picture);

// The file cut to its first bytes.
Bytes Cut(const Bytes& file, size_t keep);

#endif
