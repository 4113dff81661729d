// Texture sizes, the nearest-neighbour stretch and the channel exchange.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pixels.h"

namespace {

// The tests pin down three pixel helpers through small tables and hand-made buffers. Stretch cases
// name each pixel by one byte, widen the names to four-byte pixels, run the stretch and narrow the
// result back for comparison.
TEST(TextureSize, PowerOfTwoCappedByTheLargestTexture) {
  struct Row {
    // Expected is the smallest power of two not below Size, so 1025 gives 2048, but never above
    // Max: 5000 capped at 4096 gives 4096. Size 0 still gives 1.
    int32_t Size, Max, Expected;
  } rows[] = {
      // 1024 x 768 gives 1024 x 1024; 1280 x 1024 gives 2048 x 1024, or 1024 x
      // 1024 where 1024 is the largest texture.
      {1024, 2048, 1024}, {768, 2048, 1024}, {1280, 2048, 2048}, {1024, 1024, 1024},
      {1280, 1024, 1024}, {1025, 16384, 2048}, {1, 2048, 1},     {0, 2048, 1},
      {3, 2048, 4},       {1920, 16384, 2048}, {1080, 16384, 2048}, {5000, 4096, 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Size << " cap " << row.Max);
    EXPECT_EQ(TextureSizeFor(row.Size, row.Max), row.Expected);
  }
}

// One byte per pixel names it; the other three carry the same value.
std::vector<uint8_t> Pixels(const std::vector<uint8_t>& names) {
  std::vector<uint8_t> out;
  for (uint8_t n : names) out.insert(out.end(), {n, n, n, n});
  return out;
}
std::vector<uint8_t> Names(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  // Reads just the first byte of each pixel, so a mix-up among the other three would go unnoticed
  // here.
  for (size_t i = 0; i < pixels.size(); i += 4) out.push_back(pixels[i]);
  return out;
}

TEST(Stretch, RepeatsAndDropsRowsAndColumnsAndTurnsRowsBottomUp) {
  struct Row {
    const char* Name;
    int32_t SourceWidth, SourceHeight;
    std::vector<uint8_t> Source;  // top-down
    int32_t TargetWidth, TargetHeight;
    // The expected values sample at pixel centres: four columns halved keep columns 1 and 3, which
    // with the lower row gives 6 and 8.
    std::vector<uint8_t> Expected;  // bottom-up
  } rows[] = {
      {"same size flips", 2, 2, {1, 2, 3, 4}, 2, 2, {3, 4, 1, 2}},
      {"doubling repeats", 2, 2, {1, 2, 3, 4}, 4, 4,
       {3, 3, 4, 4, 3, 3, 4, 4, 1, 1, 2, 2, 1, 1, 2, 2}},
      {"halving drops", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, {6, 8}},
      {"one row widens", 3, 1, {1, 2, 3}, 4, 1, {1, 2, 2, 3}},
      {"column to rows", 1, 3, {1, 2, 3}, 1, 2, {3, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::vector<uint8_t> source = Pixels(row.Source);
    // No source uses the name 99, so a target pixel left unwritten shows up in the comparison.
    std::vector<uint8_t> target(static_cast<size_t>(row.TargetWidth) * row.TargetHeight * 4, 99);
    StretchToBottomUp(source.data(), row.SourceWidth, row.SourceHeight,
                      static_cast<size_t>(row.SourceWidth) * 4, target.data(), row.TargetWidth,
                      row.TargetHeight);
    EXPECT_EQ(Names(target), row.Expected);
  }
}

TEST(Stretch, HonoursTheSourceRowStride) {
  // Two pixels a row, with a padding pixel (9) at the end of each row.
  const std::vector<uint8_t> source = Pixels({1, 2, 9, 3, 4, 9});
  std::vector<uint8_t> target(2 * 2 * 4);
  // The stride is in bytes: three pixels of four make 12. With 8, the second row would start at
  // the padding 9.
  StretchToBottomUp(source.data(), 2, 2, 12, target.data(), 2, 2);
  EXPECT_EQ(Names(target), (std::vector<uint8_t>{3, 4, 1, 2}));
}

TEST(Convert, ExchangesBlueAndRedAndMakesEveryPixelOpaque) {
  std::vector<uint8_t> pixels = {10, 20, 30, 0, 255, 0, 0, 77};
  // Converts in place, and the count is in pixels, not bytes. The fourth byte becomes 255 whether
  // it held 0 or 77.
  ConvertBgrxToRgba(pixels.data(), 2);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{30, 20, 10, 255, 0, 0, 255, 255}));
}

}  // namespace
