/*
 * Recolours transparent texels in place in one pass, so colour spreads by a single texel, while
 * scratch keeps the original alphas as both the visibility test and the weights.
 */
#include "formats/texture_bleed.h"

#include <cstddef>

void BleedIntoTransparentTexels(uint8_t* rgba, uint32_t width, uint32_t height,
                                uint8_t* scratch) {
  if (width == 0 || height == 0) return;
  // Remember which texels were visible before any is changed, so the result
  // does not depend on the order of the walk.
  const std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t n = 0; n < count; ++n) scratch[n] = rgba[4 * n + 3];
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t n = static_cast<std::size_t>(y) * width + x;
      if (scratch[n] != 0) continue;
      uint32_t sum[3] = {0, 0, 0};
      uint32_t weight = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          // Adding width first makes a step off the left edge wrap: x = 0, dx = -1, width 5 gives
          // 4.
          const uint32_t nx = (x + width + dx) % width;
          const uint32_t ny = (y + height + dy) % height;
          const std::size_t m = static_cast<std::size_t>(ny) * width + nx;
          const uint32_t a = scratch[m];
          if (a == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += a * rgba[4 * m + c];
          weight += a;
        }
      }
      if (weight == 0) continue;
      // Half the weight rounds to nearest: reds 10 and 21, both at alpha 255, sum to 7905, and
      // (7905 + 255) / 510 = 16.
      for (int c = 0; c < 3; ++c) rgba[4 * n + c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
    }
  }
}
