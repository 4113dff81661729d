// The screen copy's frame measures come from the compositor: only frames
// that can be mapped whole, with sizes that wrap in no 32-bit product, pass;
// the first offer's measures hold, and the copy out of the mapping never
// reads past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/posix/wayland/shm_frame.h"

namespace {

struct Row {
  const char* Name;
  uint32_t Width, Height, Stride;
  bool Usable;
  uint64_t Bytes;  // when usable
};

TEST(ShmFrame, OnlyFramesThatFitAreMapped) {
  const Row rows[] = {
      {"an ordinary output", 1280, 720, 5120, true, 5120ull * 720},
      {"rows padded by the compositor", 1366, 768, 5504, true, 5504ull * 768},
      {"the largest frame", 16384, 16384, 65536, true, 1ull << 30},
      {"one pixel", 1, 1, 4, true, 4},
      {"no width", 0, 720, 5120, false, 0},
      {"no height", 1280, 0, 5120, false, 0},
      {"too wide", 16385, 16, 65540, false, 0},
      {"too tall", 16, 16385, 64, false, 0},
      {"rows shorter than the pixels", 1280, 720, 5116, false, 0},
      {"no stride", 1280, 720, 0, false, 0},
      // width * 4 wraps to 0 in 32 bits: a stride of 0 would pass a 32-bit check.
      {"a width whose row wraps", 0x40000000, 1, 0, false, 0},
      {"a stride just past the limit", 16, 16, 65540, false, 0},
      // 0xFFFFFFFF * 16384 wraps to 0xFFFFC000 in 32 bits, 0xFFFFFFFF * 2 to
      // 0xFFFFFFFE: as a pool size, negative.
      {"a stride of 4 GiB, many rows", 16, 16384, 0xFFFFFFFF, false, 0},
      {"a stride of 4 GiB, two rows", 16, 2, 0xFFFFFFFF, false, 0},
      // 262144 * 16384 is 4 GiB: 0 in 32 bits.
      {"a 4 GiB pool that wraps to nothing", 16, 16384, 262144, false, 0},
      // 131072 * 16384 is 2 GiB: negative as the pool's int32_t size.
      {"a 2 GiB pool", 16, 16384, 131072, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    size_t bytes = 7;
    EXPECT_EQ(ShmFrameBytes(row.Width, row.Height, row.Stride, &bytes), row.Usable);
    if (row.Usable) {
      EXPECT_EQ(bytes, row.Bytes);
    }
  }
}

// A second buffer event during the copy must not replace the measures the
// mapping was sized from: a repeat changes nothing, any other offer marks
// the copy as changed and the first measures stay.
TEST(ShmFrame, TheFirstOfferHoldsAndAnotherMarksTheCopyChanged) {
  struct Second {
    const char* Name;
    uint32_t Format, Width, Height, Stride;
    bool Changed;
  };
  const Second rows[] = {
      {"the same offer again", 1, 1280, 720, 5120, false},
      {"taller", 1, 1280, 1440, 5120, true},
      {"wider", 1, 2560, 720, 10240, true},
      {"longer rows", 1, 1280, 720, 8192, true},
      {"another format", 0x34324258, 1280, 720, 5120, true},
  };
  for (const Second& row : rows) {
    SCOPED_TRACE(row.Name);
    ShmFrameOffer offer;
    EXPECT_FALSE(offer.Offered);
    TakeShmOffer(&offer, 1, 1280, 720, 5120);
    ASSERT_TRUE(offer.Offered);
    EXPECT_FALSE(offer.Changed);
    TakeShmOffer(&offer, row.Format, row.Width, row.Height, row.Stride);
    EXPECT_EQ(offer.Changed, row.Changed);
    // A later offer never brings the first back.
    TakeShmOffer(&offer, 1, 1280, 720, 5120);
    EXPECT_EQ(offer.Changed, row.Changed);
    EXPECT_EQ(offer.Format, 1u);
    EXPECT_EQ(offer.Width, 1280u);
    EXPECT_EQ(offer.Height, 720u);
    EXPECT_EQ(offer.Stride, 5120u);
  }
}

ShmFrameOffer Offer(uint32_t width, uint32_t height, uint32_t stride) {
  ShmFrameOffer offer;
  TakeShmOffer(&offer, 1, width, height, stride);
  return offer;
}

// A 3 x 2 frame with rows padded to 16 bytes: pixel (x, y) holds bytes
// 10y + x, 100 + x, 200 + y, 7; the padding 0xEE.
std::vector<uint8_t> PaddedFrame() {
  std::vector<uint8_t> mapped(32, 0xEE);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = &mapped[y * 16 + x * 4];
      p[0] = uint8_t(10 * y + x), p[1] = uint8_t(100 + x), p[2] = uint8_t(200 + y), p[3] = 7;
    }
  }
  return mapped;
}

TEST(ShmFrame, RepackDropsThePaddingAndFlipsAndSwapsAsAsked) {
  const std::vector<uint8_t> mapped = PaddedFrame();
  struct Row {
    const char* Name;
    bool Flip, Swap;
    std::vector<uint8_t> Expected;
  };
  const Row rows[] = {
      {"as it is", false, false, {0, 100, 200, 7, 1, 101, 200, 7, 2, 102, 200, 7,
                                  10, 100, 201, 7, 11, 101, 201, 7, 12, 102, 201, 7}},
      {"bottom row first", true, false, {10, 100, 201, 7, 11, 101, 201, 7, 12, 102, 201, 7,
                                         0, 100, 200, 7, 1, 101, 200, 7, 2, 102, 200, 7}},
      {"red and blue exchanged", false, true, {200, 100, 0, 7, 200, 101, 1, 7, 200, 102, 2, 7,
                                               201, 100, 10, 7, 201, 101, 11, 7, 201, 102, 12, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    uint8_t* pixels = RepackShmFrame(mapped.data(), mapped.size(), Offer(3, 2, 16), row.Flip, row.Swap);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 24), row.Expected);
    std::free(pixels);
  }
}

// The mapping is sized from the first offer; measures that would reach past
// it are refused, never read. (Under AddressSanitizer a read past the
// vector's end is reported even where no page fault would come.)
TEST(ShmFrame, RepackNeverReadsPastTheMapping) {
  const std::vector<uint8_t> mapped = PaddedFrame();
  struct Row {
    const char* Name;
    uint32_t Width, Height, Stride;
  };
  const Row rows[] = {
      {"one row more", 3, 3, 16},
      {"longer rows", 3, 2, 20},
      {"wider than the rows", 5, 2, 20},
      {"twice as tall", 3, 4, 16},
      {"measures no frame may have", 3, 2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    for (bool flip : {false, true}) {
      uint8_t* pixels = RepackShmFrame(mapped.data(), mapped.size(),
                                       Offer(row.Width, row.Height, row.Stride), flip, false);
      EXPECT_EQ(pixels, nullptr);
      std::free(pixels);
    }
  }
  // Exactly the mapping is enough.
  uint8_t* pixels = RepackShmFrame(mapped.data(), mapped.size(), Offer(4, 2, 16), false, false);
  EXPECT_NE(pixels, nullptr);
  std::free(pixels);
}

}  // namespace
