// Soft, out-of-focus garden scenes: nothing in them competes with the
// butterflies, and every one is light enough for their shadows to show.
#include "tools/backdrops/pictures.h"

#include <algorithm>
#include <cmath>

namespace {

// Noise stretched to its full range over the canvas, as a levels tool does.
std::vector<float> LevelledNoise(const Canvas& c, float cells, int octaves, uint32_t seed) {
  std::vector<float> field(c.Pixels.size());
  const float scale = cells / static_cast<float>(c.Width);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      field[static_cast<size_t>(y) * c.Width + x] = Fbm(x * scale, y * scale, octaves, seed);
    }
  }
  const auto [low, high] = std::minmax_element(field.begin(), field.end());
  const float lo = *low, span = std::max(*high - lo, 1e-6f);
  for (float& v : field) v = (v - lo) / span;
  return field;
}

// Light specks of blossom and sun through leaves, larger and fainter near
// the viewer (towards the bottom).
void Blossoms(Canvas& c, uint32_t seed, int count, float top, const std::vector<Colour>& colours) {
  Scatter at(seed);
  for (int i = 0; i < count; ++i) {
    const float y = at.Between(top, 1.0f) * c.Height;
    const float depth = (y / c.Height - top) / (1.0f - top);
    const float radius = 2.0f + depth * depth * at.Between(6.0f, 16.0f);
    const Colour colour = colours[static_cast<size_t>(at.Next() * colours.size()) % colours.size()];
    SoftDisc(c, at.Next() * c.Width, y, radius, 1.0f + radius * 0.5f, colour,
             0.85f - 0.35f * depth);
  }
}

// Large out-of-focus circles of light.
void Bokeh(Canvas& c, uint32_t seed, int count, Colour colour, float opacity) {
  Scatter at(seed);
  for (int i = 0; i < count; ++i) {
    const float radius = at.Between(0.03f, 0.09f) * c.Width;
    SoftDisc(c, at.Next() * c.Width, at.Next() * c.Height, radius, radius * 0.25f, colour,
             opacity * at.Between(0.4f, 1.0f));
  }
}

// The height of a hill line at x (fraction of the height from the top).
float Ridge(float x, float base, float swell, uint32_t seed) {
  return base - swell * (Fbm(x * 3.0f, 0.5f, 3, seed) - 0.5f) * 2.0f;
}

// Foliage blurred by a shallow depth of field: dark and light greens.
void Garden(Canvas& c) {
  const std::vector<float> leaves = LevelledNoise(c, 3.5f, 5, 11);
  const Colour shade = Hex(0x2c4f27), light = Hex(0xdfe9b4);
  for (size_t i = 0; i < c.Pixels.size(); ++i) c.Pixels[i] = Mix(shade, light, leaves[i]);
  Bokeh(c, 12, 18, Hex(0xf4f8d8), 0.18f);
  Vignette(c, Hex(0x8a8a8a));
}

// Blue sky over two rolling hills, flowers in the grass.
void Meadow(Canvas& c) {
  const Colour zenith = Hex(0x8fbfe8), horizon = Hex(0xeef4e4);
  const Colour farHill = Hex(0x8cae6a), nearHill = Hex(0x5b8c3c), foreground = Hex(0x335f24);
  for (int y = 0; y < c.Height; ++y) {
    const float fy = (y + 0.5f) / c.Height;
    for (int x = 0; x < c.Width; ++x) {
      const float fx = (x + 0.5f) / c.Width;
      Colour p = Mix(zenith, horizon, SmoothStep(0.0f, 0.55f, fy));
      const float far = Ridge(fx, 0.56f, 0.05f, 21);
      p = Mix(p, farHill, SmoothStep(far - 0.004f, far + 0.004f, fy));
      const float near = Ridge(fx + 0.37f, 0.68f, 0.06f, 22);
      const float grass = Fbm(fx * 40.0f, fy * 10.0f, 3, 23);
      const Colour field = Mix(nearHill, foreground, SmoothStep(near, 1.0f, fy));
      p = Mix(p, Mix(field, Times(field, Colour{1.15f, 1.12f, 1.0f}), grass),
              SmoothStep(near - 0.003f, near + 0.003f, fy));
      c.At(x, y) = p;
    }
  }
  // The sun's glow in the upper left.
  SoftDisc(c, c.Width * 0.18f, c.Height * 0.14f, c.Height * 0.05f, c.Height * 0.25f,
           Hex(0xfffbe8), 0.55f);
  Blossoms(c, 24, 420, 0.62f,
           {Hex(0xffe45c), Hex(0xfffdf2), Hex(0xf2a7c8), Hex(0xb9a2f0), Hex(0xffb347)});
  Vignette(c, Hex(0xb8b8b8));
}

// A summer sky with soft fair-weather clouds.
void Sky(Canvas& c) {
  const Colour zenith = Hex(0x4f86d2), low = Hex(0xcfe4f6), cloud = Hex(0xfbfcff);
  const Colour underside = Hex(0xc9d3e4);
  for (int y = 0; y < c.Height; ++y) {
    const float fy = (y + 0.5f) / c.Height;
    for (int x = 0; x < c.Width; ++x) {
      const float fx = (x + 0.5f) / c.Width;
      Colour p = Mix(zenith, low, std::pow(fy, 0.8f));
      // Clouds thin out and flatten towards the horizon.
      const float n = Fbm(fx * 4.0f, fy * 7.0f - fx * 0.6f, 6, 31);
      const float density = SmoothStep(0.50f - 0.06f * fy, 0.72f, n);
      const float shade = SmoothStep(0.0f, 1.0f, Fbm(fx * 4.0f, fy * 7.0f + 0.15f, 4, 31));
      p = Mix(p, Mix(cloud, underside, shade * 0.7f), density);
      c.At(x, y) = p;
    }
  }
  Vignette(c, Hex(0xc8c8d0));
}

// Evening: violet above, rose and gold near the horizon, warm lights.
void Dusk(Canvas& c) {
  const Colour top = Hex(0x4a3a78), middle = Hex(0xd98a94), bottom = Hex(0xf6cf8c);
  const Colour hills = Hex(0x5a4068);
  for (int y = 0; y < c.Height; ++y) {
    const float fy = (y + 0.5f) / c.Height;
    for (int x = 0; x < c.Width; ++x) {
      const float fx = (x + 0.5f) / c.Width;
      Colour p = fy < 0.6f ? Mix(top, middle, SmoothStep(0.0f, 0.6f, fy))
                           : Mix(middle, bottom, SmoothStep(0.6f, 1.0f, fy));
      const float ridge = Ridge(fx, 0.80f, 0.06f, 41);
      p = Mix(p, Mix(hills, bottom, 0.25f), SmoothStep(ridge - 0.01f, ridge + 0.01f, fy) * 0.8f);
      c.At(x, y) = p;
    }
  }
  Bokeh(c, 42, 26, Hex(0xffe2b0), 0.22f);
  Vignette(c, Hex(0xa8a0b0));
}

}  // namespace

const std::vector<BackdropDef>& AllBackdrops() {
  static const std::vector<BackdropDef> all = {
      {"garden.jpg", Garden},
      {"meadow.jpg", Meadow},
      {"sky.jpg", Sky},
      {"dusk.jpg", Dusk},
  };
  return all;
}
