/*
 * Finds the box around all outputs, derives one scale per axis from it and the picture, and maps
 * the chosen output through them when the two scales agree.
 */
#include "platform/posix/wayland/output_layout.h"

#include <algorithm>

namespace {

// Compositors round logical sizes; the picture may be a pixel off.
constexpr double ShapeTolerance = 0.01;

// Adding 0.5 before the cast rounds to nearest, which works because no caller passes a negative
// value.
int32_t Scaled(int64_t value, double factor) {
  return static_cast<int32_t>(static_cast<double>(value) * factor + 0.5);
}

}  // namespace

bool OutputPart(const OutputPlace* outputs, int count, int index, int32_t pictureWidth,
                int32_t pictureHeight, OutputPlace* part) {
  if (count < 1 || index < 0 || index >= count || pictureWidth < 1 || pictureHeight < 1) {
    return false;
  }
  // The layout's bounds, in 64 bits: the places come from the compositor.
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const OutputPlace& o = outputs[i];
    // This also keeps the divisors below above zero.
    if (o.Width < 1 || o.Height < 1) return false;
    left = std::min<int64_t>(left, o.X);
    top = std::min<int64_t>(top, o.Y);
    right = std::max<int64_t>(right, int64_t{o.X} + o.Width);
    bottom = std::max<int64_t>(bottom, int64_t{o.Y} + o.Height);
  }
  // Two 1920 x 1080 outputs side by side and a 7680 x 2160 picture give 2 for both, so the second
  // output starts at 3840.
  const double factorX = static_cast<double>(pictureWidth) / static_cast<double>(right - left);
  const double factorY = static_cast<double>(pictureHeight) / static_cast<double>(bottom - top);
  if (factorX < factorY * (1 - ShapeTolerance) || factorX > factorY * (1 + ShapeTolerance)) {
    return false;
  }
  const OutputPlace& o = outputs[index];
  const int32_t x = Scaled(o.X - left, factorX), y = Scaled(o.Y - top, factorY);
  // The corner is held inside the picture first, so at least one pixel is left for the size to be
  // cut to.
  part->X = std::min(x, pictureWidth - 1);
  part->Y = std::min(y, pictureHeight - 1);
  part->Width = std::max(1, std::min(Scaled(o.Width, factorX), pictureWidth - part->X));
  part->Height = std::max(1, std::min(Scaled(o.Height, factorY), pictureHeight - part->Y));
  return true;
}
