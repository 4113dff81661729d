// The size of a pixel block on 32- and 64-bit address spaces: the largest
// TGA (65535 × 65535 × 4 bytes) overflows 32 bits, and a 32768 × 32768 one of
// 4-byte pixels is exactly 2^32, which a 32-bit size_t would wrap to 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "formats/pixel_block.h"

namespace {

constexpr uint64_t ThirtyTwoBitLimit = INT32_MAX;  // PTRDIFF_MAX of a 32-bit build

TEST(PixelBlockBytes, RefusesWhatAThirtyTwoBitAddressSpaceCannotHold) {
  struct Row {
    uint64_t Width, Height, BytesPerPixel;
    bool Fits;
    uint64_t Bytes;
  };
  const Row table[] = {
      {32768, 32768, 4, false, 0},
      {32768, 32768, 3, false, 0},
      {65535, 65535, 4, false, 0},
      {65535, 65535, 1, false, 0},           // 4294836225: above 2^31 - 1
      {16384, 16384, 4, true, 1073741824},   // 2^30
      {23170, 23170, 4, true, 2147395600},   // just below the limit
      {32767, 65535, 1, true, 2147385345},
      {256, 128, 3, true, 98304},
      {0, 65535, 4, true, 0},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height << " x "
                                    << row.BytesPerPixel);
    std::size_t bytes = 7;
    EXPECT_EQ(PixelBlockBytes(row.Width, row.Height, row.BytesPerPixel, bytes, ThirtyTwoBitLimit),
              row.Fits);
    EXPECT_EQ(bytes, row.Fits ? row.Bytes : 7u);
  }
}

TEST(PixelBlockBytes, ExactlyTheLimitFitsAndOneByteMoreDoesNot) {
  std::size_t bytes = 0;
  EXPECT_TRUE(PixelBlockBytes(1024, 1024, 4, bytes, 4u << 20));
  EXPECT_EQ(bytes, 4u << 20);
  EXPECT_FALSE(PixelBlockBytes(1024, 1024, 4, bytes, (4u << 20) - 1));
  EXPECT_FALSE(PixelBlockBytes(1025, 1024, 4, bytes, 4u << 20));
}

TEST(PixelBlockBytes, ProductsBeyondSixtyFourBitsAreRefusedNotWrapped) {
  std::size_t bytes = 7;
  // 2^32 × 2^32 × 4 would wrap a 64-bit product to 0.
  EXPECT_FALSE(PixelBlockBytes(uint64_t{1} << 32, uint64_t{1} << 32, 4, bytes, UINT64_MAX));
  EXPECT_FALSE(PixelBlockBytes(uint64_t{1} << 31, uint64_t{1} << 31, 4, bytes));
  EXPECT_EQ(bytes, 7u);
}

TEST(PixelBlockBytes, ThisBuildHoldsTheLargestTgaOnlyWithSixtyFourBitPointers) {
  std::size_t bytes = 0;
  const bool fits = PixelBlockBytes(65535, 65535, 4, bytes);
  EXPECT_EQ(fits, sizeof(void*) >= 8);
  if (fits) {
    EXPECT_EQ(bytes, uint64_t{65535} * 65535 * 4);
  }
}

}  // namespace
