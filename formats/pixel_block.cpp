#include "formats/pixel_block.h"

bool PixelBlockBytes(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::size_t& bytes,
                     uint64_t limit) {
  if (limit > MaxBlockBytes) limit = MaxBlockBytes;
  // Each product is compared with the limit by division first, so none of
  // them can overflow even 64 bits.
  uint64_t total = 0;
  if (width != 0 && height != 0 && bytesPerPixel != 0) {
    if (height > limit / width) return false;
    const uint64_t pixels = width * height;
    if (bytesPerPixel > limit / pixels) return false;
    total = pixels * bytesPerPixel;
  }
  bytes = static_cast<std::size_t>(total);
  return true;
}
