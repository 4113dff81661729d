/*
 * Paints into a floating-point RGB canvas and saves it as a JPEG. Colours are blended and
 * multiplied without clamping, so values may leave 0 to 1 until WriteJpeg turns them into bytes.
 * Noise is built in layers: a hash gives each grid corner a fixed value, ValueNoise eases between
 * corners, and Fbm sums octaves of that. SoftDisc and Vignette change the pixels already there, so
 * the order of strokes affects the picture.
 */
#include "tools/backdrops/canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

Colour Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f};
}

Colour Mix(Colour a, Colour b, float t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

Colour Times(Colour a, Colour b) { return {a.R * b.R, a.G * b.G, a.B * b.B}; }

// The edges must differ, since their distance is the divisor.
float SmoothStep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Canvas::Canvas(int width, int height)
    : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height) {}

namespace {

// Unsigned arithmetic makes overflow wrap predictably, so negative coordinates are valid too.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed ^ 0x9e3779b9u;
  h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xc2b2ae35u;
  h *= 0x27d4eb2fu;
  h ^= h >> 15;
  h *= 0x165667b1u;
  h ^= h >> 13;
  return h;
}

// Keeps 24 bits, which a float holds exactly; the result includes both 0 and 1.
float Lattice(int32_t x, int32_t y, uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f;
}

float ValueNoise(float x, float y, uint32_t seed) {
  // A plain cast would round towards zero and misplace cells at negative coordinates; floor keeps
  // x - fx within the cell.
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  // Quintic easing: no visible creases along the cell edges.
  auto ease = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
  const float u = ease(x - fx), v = ease(y - fy);
  const float top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * u;
  const float bottom =
      Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * u;
  return top + (bottom - top) * v;
}

uint8_t ToByte(float value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value * 255.0f), 0L, 255L));
}

}  // namespace

float Fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 7919u) * weight;
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    weight *= 0.5f;
  }
  return sum / total;
}

float Scatter::Next() {
  // The low bits of such a generator repeat quickly, so the upper 24 are used; the largest result
  // is 16777215 / 16777216, just below 1.
  State = State * 1664525u + 1013904223u;
  return static_cast<float>(State >> 8) / 16777216.0f;
}

void SoftDisc(Canvas& canvas, float cx, float cy, float radius, float softness, Colour colour,
              float opacity) {
  // The fade is centred on radius: with radius 10 and softness 4, cover is full up to 6, half at
  // 10 and gone at 14. Softness must be above 0.
  const float reach = radius + softness;
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
  const int x1 = std::min(canvas.Width - 1, static_cast<int>(std::ceil(cx + reach)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
  const int y1 = std::min(canvas.Height - 1, static_cast<int>(std::ceil(cy + reach)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      const float cover = 1.0f - SmoothStep(radius - softness, radius + softness, d);
      if (cover > 0) canvas.At(x, y) = Mix(canvas.At(x, y), colour, cover * opacity);
    }
  }
}

void Vignette(Canvas& canvas, Colour edge) {
  const float cx = canvas.Width * 0.5f, cy = canvas.Height * 0.5f;
  const float corner = std::hypot(cx, cy);
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / corner;
      canvas.At(x, y) = Times(canvas.At(x, y), Mix(Colour{1, 1, 1}, edge, d));
    }
  }
}

bool WriteJpeg(const Canvas& canvas, const std::string& path, int quality) {
  // A 4 x 4 Bayer matrix: under one step of 8-bit light, so no pattern shows.
  static const float Bayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<uint8_t> rgb(canvas.Pixels.size() * 3);
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      // Shifts by -0.5 to +0.4375 of a byte step before rounding. A level of 100.3 becomes 101
      // where the matrix holds 12 or more, 4 pixels in 16, and 100 elsewhere.
      const float dither = (Bayer[y & 3][x & 3] / 16.0f - 0.5f) / 255.0f;
      const Colour& c = canvas.Pixels[static_cast<size_t>(y) * canvas.Width + x];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * canvas.Width + x) * 3];
      out[0] = ToByte(c.R + dither);
      out[1] = ToByte(c.G + dither);
      out[2] = ToByte(c.B + dither);
    }
  }
  return stbi_write_jpg(path.c_str(), canvas.Width, canvas.Height, 3, rgb.data(), quality) != 0;
}
