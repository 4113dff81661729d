#include "tools/bflywrite/tga_writer.h"

#include <cstring>

#include "tools/bflywrite/byte_writer.h"

using namespace bflywrite;

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Appends one pixel in file order: blue, green, red (then alpha).
void PutPixel(std::vector<uint8_t>* out, const uint8_t* rgba, size_t bytes) {
  out->push_back(rgba[2]);
  out->push_back(rgba[1]);
  out->push_back(rgba[0]);
  if (bytes == 4) out->push_back(rgba[3]);
}

// Length of the run of equal pixels starting at index i, at most 128.
size_t RunLength(const uint8_t* row, size_t width, size_t bytes, size_t i) {
  size_t n = 1;
  while (i + n < width && n < TgaLargestPacket &&
         std::memcmp(row + (i + n) * bytes, row + i * bytes, bytes) == 0) {
    ++n;
  }
  return n;
}

void EncodeRunLengthRow(std::vector<uint8_t>* out, const uint8_t* row, size_t width, size_t bytes) {
  size_t i = 0;
  while (i < width) {
    size_t run = RunLength(row, width, bytes, i);
    if (run >= 2) {
      out->push_back(static_cast<uint8_t>(TgaRunPacketBit | (run - 1)));
      PutPixel(out, row + i * bytes, bytes);
      i += run;
      continue;
    }
    // A raw packet: gather pixels until a run of two or more begins.
    size_t start = i;
    size_t count = 0;
    while (i < width && count < TgaLargestPacket && (count == 0 || RunLength(row, width, bytes, i) < 2)) {
      ++i;
      ++count;
    }
    out->push_back(static_cast<uint8_t>(count - 1));
    for (size_t k = 0; k < count; ++k) PutPixel(out, row + (start + k) * bytes, bytes);
  }
}

}  // namespace

bool EncodeTga(const TgaWriteImage& image, TgaCompression compression, std::vector<uint8_t>* out,
               std::string* error) {
  if (image.Width == 0 || image.Height == 0 || image.Width > TgaLargestSide || image.Height > TgaLargestSide) {
    return Fail(error, "TGA size must be 1 to 65535 in each direction");
  }
  if (image.BitsPerPixel != 24 && image.BitsPerPixel != 32) {
    return Fail(error, "TGA depth must be 24 or 32 bits");
  }
  const size_t bytes = image.BitsPerPixel / 8;
  const size_t stride = size_t(image.Width) * bytes;
  if (image.Pixels.size() != stride * image.Height) return Fail(error, "pixel block has the wrong size");

  // No identification field, no colour map, zero origin: zero but for the
  // type, the size, the depth and the descriptor.
  out->assign(TgaHeaderSize, 0);
  (*out)[TgaTypeAt] = compression == TgaCompression::RunLength ? TgaTypeRunLength : TgaTypeUncompressed;
  PatchU16(out, TgaWidthAt, static_cast<uint16_t>(image.Width));
  PatchU16(out, TgaHeightAt, static_cast<uint16_t>(image.Height));
  (*out)[TgaBitsAt] = static_cast<uint8_t>(image.BitsPerPixel);
  (*out)[TgaDescriptorAt] = bytes == 4 ? 8 : 0;  // alpha bits; origin bottom-left

  for (uint32_t stored = 0; stored < image.Height; ++stored) {
    const uint8_t* row = image.Pixels.data() + (image.Height - 1 - stored) * stride;
    if (compression == TgaCompression::RunLength) {
      EncodeRunLengthRow(out, row, image.Width, bytes);
    } else {
      for (uint32_t x = 0; x < image.Width; ++x) PutPixel(out, row + x * bytes, bytes);
    }
  }
  return true;
}
