// Transparent texels of a colour-keyed texture take their visible neighbours'
// colour, so that linear filtering never mixes the key into a wing's edge.
#include <gtest/gtest.h>

#include <vector>

#include "formats/texture_bleed.h"

namespace {

using Texels = std::vector<uint8_t>;

Texels Bleed(Texels rgba, uint32_t width, uint32_t height) {
  std::vector<uint8_t> scratch(width * height);
  BleedIntoTransparentTexels(rgba.data(), width, height, scratch.data());
  return rgba;
}

TEST(TextureBleed, TransparentTexelsTakeTheAlphaWeightedMeanOfVisibleNeighbours) {
  const uint8_t K[4] = {255, 0, 255, 0};  // the key, transparent
  // Row of four: visible red (alpha 255), key, half-visible blue (alpha 85), key.
  // Texel 1 sees red and blue: (255·255 + 0·85) / 340 for red, 85·255/340 for blue.
  // Texel 3 sees blue and, across the repeating border, red.
  const Texels row = {255, 0, 0, 255, K[0], K[1], K[2], K[3], 0, 0, 255, 85, K[0], K[1], K[2], K[3]};
  const Texels out = Bleed(row, 4, 1);
  EXPECT_EQ(out, (Texels{255, 0, 0, 255, 191, 0, 64, 0, 0, 0, 255, 85, 191, 0, 64, 0}));
}

TEST(TextureBleed, TexelsFarFromAnyVisibleOneAndVisibleOnesStayAsTheyWere) {
  // 5 × 5 of key with one visible green texel in the corner: its eight
  // neighbours (through the borders) turn green, the rest keep the key.
  const uint32_t side = 5;
  Texels rgba;
  for (uint32_t n = 0; n < side * side; ++n) rgba.insert(rgba.end(), {255, 0, 255, 0});
  rgba[1] = 200;
  rgba[0] = rgba[2] = 0;
  rgba[3] = 255;
  const Texels out = Bleed(rgba, side, side);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint8_t* t = &out[(y * side + x) * 4];
      const bool near = (x <= 1 || x == side - 1) && (y <= 1 || y == side - 1);
      if (near) {
        EXPECT_EQ((Texels{t[0], t[1], t[2]}), (Texels{0, 200, 0}));
      } else {
        EXPECT_EQ((Texels{t[0], t[1], t[2]}), (Texels{255, 0, 255}));
      }
      EXPECT_EQ(t[3], (x == 0 && y == 0) ? 255 : 0);
    }
  }
}

TEST(TextureBleed, AnEmptyOrFullyTransparentTextureIsLeftAlone) {
  EXPECT_EQ(Bleed({}, 0, 0), Texels{});
  const Texels clear = {9, 8, 7, 0, 6, 5, 4, 0};
  EXPECT_EQ(Bleed(clear, 2, 1), clear);
}

}  // namespace
