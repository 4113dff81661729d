// Truevision TGA encoder for true-colour images, 24 or 32 bits per pixel,
// uncompressed (type 2) or run-length encoded (type 10).
//
// Pixels are given in picture order: row 0 is the top of the picture. The file
// stores the bottom row first with the origin bit clear (the usual TGA layout),
// which is also what the module's reader expects: it keeps rows in stored order
// and ignores the origin bit, so the stored first row becomes texture t = 0,
// the bottom of the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/tga_format.h"

struct TgaWriteImage {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BitsPerPixel = 24;  // 24 (R,G,B) or 32 (R,G,B,A)
  std::vector<uint8_t> Pixels;  // Width * Height * BitsPerPixel / 8, top row first
};

enum class TgaCompression { Uncompressed, RunLength };

// Fails for a size of 0 or over 65535, a depth other than 24 or 32, or a pixel
// block of the wrong length. Run-length packets never cross a row end.
bool EncodeTga(const TgaWriteImage& image, TgaCompression compression, std::vector<uint8_t>* out,
               std::string* error);
