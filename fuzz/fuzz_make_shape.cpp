// bfly make's picture steps (the border's matte, the largest shape, the
// mirror's axis and matte, the axis and the straightening) on arbitrary
// pictures. The bytes describe a picture rather than hold one, so that
// inputs reach shapes worth straightening:
//   byte 0      width 64..191
//   byte 1      height 64..191 in its low 7 bits; the top bit mirrors the
//               grid left to right, as a butterfly is
//   bytes 2-13  four RGB colours
//   bytes 14-77 a 16 x 16 grid of 2-bit colour indices, stretched over the
//               picture
//   the rest    grain added to the pixels, cycled
// The decoder itself is fuzz_picture's: this picks up where it ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include <opencv2/core/utility.hpp>

#include "tools/bfly/make/shape.h"
#include "tools/bfly/make/upright.h"

namespace {

constexpr std::size_t kHeader = 14, kGrid = 16, kGridBytes = kGrid * kGrid / 4;

int GridIndex(const uint8_t* grid, int gx, int gy) {
  const int cell = gy * int(kGrid) + gx;
  return (grid[cell / 4] >> ((cell % 4) * 2)) & 3;
}

RgbaPicture Describe(const uint8_t* data, std::size_t size) {
  RgbaPicture p;
  p.Width = 64 + data[0] % 128;
  p.Height = 64 + (data[1] & 0x7f);
  const bool mirrored = data[1] & 0x80;
  const uint8_t* colours = data + 2;
  const uint8_t* grid = data + kHeader;
  const uint8_t* grain = data + kHeader + kGridBytes;
  const std::size_t grainSize = size - kHeader - kGridBytes;
  p.Rgba.resize(std::size_t(p.Width) * p.Height * 4);
  std::size_t at = 0;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x, at += 4) {
      int gx = x * int(kGrid) / p.Width;
      if (mirrored && gx >= int(kGrid) / 2) gx = int(kGrid) - 1 - gx;
      const uint8_t* c = colours + 3 * GridIndex(grid, gx, y * int(kGrid) / p.Height);
      for (int k = 0; k < 3; ++k) {
        const int noise = grainSize ? int(int8_t(grain[(at + k) % grainSize])) / 4 : 0;
        const int v = c[k] + noise;
        p.Rgba[at + k] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      p.Rgba[at + 3] = 255;
    }
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeader + kGridBytes) return 0;
  cv::setNumThreads(0);  // one thread: what a finding did, a replay does again
  const RgbaPicture picture = Describe(data, size);
  ButterflyShape shape;
  std::string found;
  if (!FindButterflyShape(picture, &shape, &found)) {
    if (found.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (shape.Mask.size() != shape.Colour.size() || shape.Alpha.size() != shape.Colour.size()) {
    __builtin_trap();
  }
  UprightButterfly up;
  found.clear();
  if (!StraightenButterfly(shape, &up, &found) && found.empty()) __builtin_trap();
  return 0;
}
