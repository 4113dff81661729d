/*
 * Picks texture sizes and reshapes 4-byte pixels for them: a stretch that also flips the rows, and
 * an in-place swap of channel order.
 */
#include "platform/pixels.h"

#include <cstring>

int32_t TextureSizeFor(int32_t size, int32_t maxSize) {
  int32_t texture = 1;
  while (texture < size && texture <= INT32_MAX / 2) texture <<= 1;
  // A size of 1000 gives 1024, or 512 when maxSize is 512; sizes of 1 or less give 1.
  return texture > maxSize ? maxSize : texture;
}

namespace {

// The source index under the centre of target cell i of count cells.
int32_t SourceIndex(int32_t i, int32_t count, int32_t sourceCount) {
  // Doubling keeps the half-cell centre in integers: 4 source cells onto 2 targets picks 1 and 3,
  // and 2 onto 4 picks 0, 0, 1, 1. The product is widened to 64 bits before it can overflow.
  return static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * sourceCount / (2 * count));
}

}  // namespace

void StretchToBottomUp(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                       size_t sourceStride, uint8_t* target, int32_t targetWidth,
                       int32_t targetHeight) {
  // An empty source or target leaves the target's memory untouched.
  if (sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1) return;
  for (int32_t row = 0; row < targetHeight; ++row) {
    // Memory row 0 of the target is its bottom row.
    const int32_t fromTop = targetHeight - 1 - row;
    const uint8_t* sourceRow =
        source + static_cast<size_t>(SourceIndex(fromTop, targetHeight, sourceHeight)) * sourceStride;
    uint8_t* targetRow = target + static_cast<size_t>(row) * targetWidth * 4;
    for (int32_t x = 0; x < targetWidth; ++x) {
      std::memcpy(targetRow + static_cast<size_t>(x) * 4,
                  sourceRow + static_cast<size_t>(SourceIndex(x, targetWidth, sourceWidth)) * 4, 4);
    }
  }
}

void ConvertBgrxToRgba(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const uint8_t blue = pixels[0];
    pixels[0] = pixels[2];
    pixels[2] = blue;
    // The incoming fourth byte carries no meaning, so alpha is forced to opaque.
    pixels[3] = 255;
  }
}
