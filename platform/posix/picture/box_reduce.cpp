#include "platform/posix/picture/box_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/posix/picture/decoders.h"

namespace {

// The 8-bit sRGB codes in linear light, and the linear values half way
// between neighbouring codes, so a mean finds its nearest code by search.
struct SrgbTables {
  double Linear[256];
  double Midpoints[255];
};

double ToLinear(double code) {
  const double c = code / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

const SrgbTables& Tables() {
  static const SrgbTables tables = [] {
    SrgbTables t;
    for (int i = 0; i < 256; ++i) t.Linear[i] = ToLinear(i);
    for (int i = 0; i < 255; ++i) t.Midpoints[i] = ToLinear(i + 0.5);
    return t;
  }();
  return tables;
}

uint8_t ToCode(const SrgbTables& t, double linear) {
  return static_cast<uint8_t>(std::upper_bound(t.Midpoints, t.Midpoints + 255, linear) -
                              t.Midpoints);
}

// A fully transparent block still keeps its colour, as the resizer's own
// weighting does: every alpha counts for at least this much.
constexpr double MinWeight = 1e-9;

// Each output pixel of a row keeps five sums while its block is read:
// weight, red, green and blue (each times weight, in linear light) and alpha.
constexpr size_t SumsPerPixel = 5;

void AddRow(const SrgbTables& t, const uint8_t* in, uint32_t width, uint32_t factorX,
            double* sum) {
  for (uint32_t x = 0, column = 0; x < width; ++x, in += 4) {
    const double weight = in[3] / 255.0 + MinWeight;
    sum[0] += weight;
    sum[1] += weight * t.Linear[in[0]];
    sum[2] += weight * t.Linear[in[1]];
    sum[3] += weight * t.Linear[in[2]];
    sum[4] += in[3];
    if (++column == factorX) column = 0, sum += SumsPerPixel;
  }
}

// Writes the means of a row of blocks `rows` pixels tall, and clears the
// sums for the next.
void TakeRow(const SrgbTables& t, uint32_t inWidth, uint32_t factorX, uint32_t rows,
             double* sum, uint8_t* out, uint32_t outWidth) {
  for (uint32_t x = 0; x < outWidth; ++x, sum += SumsPerPixel, out += 4) {
    const uint32_t columns = std::min(factorX, inWidth - x * factorX);
    for (int c = 0; c < 3; ++c) out[c] = ToCode(t, sum[c + 1] / sum[0]);
    out[3] = static_cast<uint8_t>(std::lround(sum[4] / (static_cast<double>(columns) * rows)));
    std::fill(sum, sum + SumsPerPixel, 0.0);
  }
}

}  // namespace

uint32_t ShrinkFactor(uint32_t from, uint32_t to, uint32_t span) {
  const uint64_t most = uint64_t{to} * span;
  if (to == 0 || from <= most) return 1;
  return static_cast<uint32_t>((from + most - 1) / most);
}

bool BoxReduce(const DecodedPicture& picture, uint32_t factorX, uint32_t factorY,
               DecodedPicture* reduced) {
  *reduced = DecodedPicture{};
  if (!picture.Rgba || !picture.Width || !picture.Height || !factorX || !factorY) return false;
  const uint32_t width = (picture.Width - 1) / factorX + 1;
  const uint32_t height = (picture.Height - 1) / factorY + 1;
  // Never larger than the picture, so within its limits.
  if (!NewPicturePixels(width, height, uint64_t{width} * height, reduced)) return false;
  auto* sums = static_cast<double*>(std::calloc(size_t{width} * SumsPerPixel, sizeof(double)));
  if (!sums) {
    FreeDecodedPicture(reduced);
    return false;
  }
  const SrgbTables& t = Tables();
  const size_t inStride = size_t{picture.Width} * 4;
  for (uint32_t y = 0, top = 0; y < picture.Height; ++y) {
    AddRow(t, picture.Rgba + y * inStride, picture.Width, factorX, sums);
    if (y + 1 == picture.Height || y + 1 - top == factorY) {
      TakeRow(t, picture.Width, factorX, y + 1 - top, sums,
              reduced->Rgba + size_t{top / factorY} * width * 4, width);
      top = y + 1;
    }
  }
  std::free(sums);
  return true;
}
