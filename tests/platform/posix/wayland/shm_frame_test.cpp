// The screen copy's frame measures come from the compositor: only frames
// that can be mapped whole, with sizes that wrap in no 32-bit product, pass.
#include <gtest/gtest.h>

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

}  // namespace
