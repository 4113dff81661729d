/*
 * Two converters expand decoded pixels to four bytes each, copying the colour and differing in
 * where alpha comes from: a mode, or a second image.
 */
#include <algorithm>

#include "formats/bfly_file.h"
#include "formats/texture_rgba.h"

namespace {

std::size_t PixelCount(const TextureImage& image) {
  return static_cast<std::size_t>(image.Width) * image.Height;
}

}  // namespace

bool HasOwnAlpha(const TextureImage& image) {
  return image.BitsPerPixel == 32 && image.AlphaBits == 8;
}

bool ConvertToRgba(const TextureImage& image, uint32_t mode, uint8_t* rgba) {
  if (!image.Pixels) return false;
  // Each image is read with its own stride, so 32-bit pixels stay aligned.
  const uint32_t bytes = image.BitsPerPixel / 8;
  const uint8_t* p = image.Pixels.get();
  // Copied before the loop, so the block must hold at least one pixel, which in colour-key mode
  // always becomes transparent itself.
  const uint8_t key[3] = {p[0], p[1], p[2]};
  const std::size_t count = PixelCount(image);
  for (std::size_t n = 0; n < count; ++n, p += bytes, rgba += 4) {
    rgba[0] = p[0];
    rgba[1] = p[1];
    rgba[2] = p[2];
    if (mode == BflyModeColourKey) {
      rgba[3] = (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) ? 0 : 255;
    } else if (mode == BflyModeBrightness) {
      rgba[3] = std::max({p[0], p[1], p[2]});
    } else {
      // A 32-bit image with attribute bits of 0 comes out opaque, whatever its fourth bytes hold.
      rgba[3] = HasOwnAlpha(image) ? p[3] : 255;
    }
  }
  return true;
}

bool AlphaMapCovers(const TextureImage& image, const TextureImage& alphaMap) {
  // Totals are compared, not sides: a 64 × 32 map covers a 32 × 64 image.
  return alphaMap.Pixels && PixelCount(alphaMap) >= PixelCount(image);
}

bool ConvertToRgbaWithAlphaMap(const TextureImage& image, const TextureImage& alphaMap,
                               uint8_t* rgba) {
  if (!image.Pixels || !AlphaMapCovers(image, alphaMap)) return false;
  const uint32_t bytes = image.BitsPerPixel / 8;
  const uint32_t alphaBytes = alphaMap.BitsPerPixel / 8;
  const uint8_t* p = image.Pixels.get();
  const uint8_t* a = alphaMap.Pixels.get();
  const std::size_t count = PixelCount(image);
  // The image sets the count, so surplus map pixels go unread; a 24-bit map steps by 3 beside a
  // 32-bit image's 4.
  for (std::size_t n = 0; n < count; ++n, p += bytes, a += alphaBytes, rgba += 4) {
    rgba[0] = p[0];
    rgba[1] = p[1];
    rgba[2] = p[2];
    rgba[3] = a[0];
  }
  return true;
}
