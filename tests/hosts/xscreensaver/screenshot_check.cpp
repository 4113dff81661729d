// Checks a screenshot of the saver drawn over a two-colour desktop picture:
// the top half of the picture one colour, the bottom half another. The
// backdrop must show upright and in its true colours (each half keeps its
// own hue where no butterfly covers it), and butterflies must cover some of
// it: pixels whose hue is neither half's. Shadows only darken the backdrop,
// so hue is compared on colours scaled to the same brightness.
//
//   screenshot_check SHOT.png TOP_RRGGBB BOTTOM_RRGGBB
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Colour {
  double R, G, B;
};

Colour ParseHex(const char* text) {
  const unsigned long value = std::strtoul(text, nullptr, 16);
  return {static_cast<double>((value >> 16) & 255), static_cast<double>((value >> 8) & 255),
          static_cast<double>(value & 255)};
}

// Distance of two colours after scaling each to unit brightness.
double HueDistance(Colour a, Colour b) {
  const double sa = a.R + a.G + a.B, sb = b.R + b.G + b.B;
  if (sa < 30.0 || sb < 30.0) return 1.0;  // near black: no hue to speak of
  return std::fabs(a.R / sa - b.R / sb) + std::fabs(a.G / sa - b.G / sb) +
         std::fabs(a.B / sa - b.B / sb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: screenshot_check SHOT.png TOP_RRGGBB BOTTOM_RRGGBB\n");
    return 2;
  }
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 3);
  if (!pixels) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const Colour top = ParseHex(argv[2]), bottom = ParseHex(argv[3]);
  // Rows near the middle may hold either half after stretching: skip them.
  long backdropTop = 0, backdropBottom = 0, swapped = 0, foreign = 0, counted = 0;
  for (int y = 0; y < height; ++y) {
    const bool upper = y < height * 2 / 5;
    const bool lower = y >= height * 3 / 5;
    if (!upper && !lower) continue;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
      const Colour c{static_cast<double>(p[0]), static_cast<double>(p[1]),
                     static_cast<double>(p[2])};
      const Colour expected = upper ? top : bottom;
      const Colour other = upper ? bottom : top;
      const Colour mirrored{expected.B, expected.G, expected.R};  // red and blue swapped
      ++counted;
      if (HueDistance(c, expected) < 0.12) {
        ++(upper ? backdropTop : backdropBottom);
      } else if (HueDistance(c, other) < 0.12 || HueDistance(c, mirrored) < 0.12) {
        ++swapped;
      } else {
        ++foreign;
      }
    }
  }
  stbi_image_free(pixels);
  const double half = counted / 2.0;
  std::printf("%dx%d: top half as expected %.1f%%, bottom half %.1f%%, "
              "upside down or colours swapped %.1f%%, butterflies %.2f%%\n",
              width, height, 100.0 * backdropTop / half, 100.0 * backdropBottom / half,
              100.0 * swapped / counted, 100.0 * foreign / counted);
  const bool upright = backdropTop > half * 0.5 && backdropBottom > half * 0.5 && swapped < counted / 20;
  const bool butterflies = foreign > counted / 500;
  if (!upright) std::printf("the desktop picture is not shown upright in its own colours\n");
  if (!butterflies) std::printf("no butterflies over the picture\n");
  return upright && butterflies ? 0 : 1;
}
