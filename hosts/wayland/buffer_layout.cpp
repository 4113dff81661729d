#include "hosts/wayland/buffer_layout.h"

#include <cstdlib>

#include "hosts/common/options.h"

namespace {

int ClampSide(int64_t side) {
  if (side < 1) return 1;
  return side > MaxSurfaceSide ? MaxSurfaceSide : static_cast<int>(side);
}

// The output's pixel size as the surface sees it: a quarter turn swaps sides.
void PixelSize(const OutputPixels& output, int64_t* width, int64_t* height) {
  const bool turned = (output.Transform & WL_OUTPUT_TRANSFORM_90) != 0;
  *width = turned ? output.ModeHeight : output.ModeWidth;
  *height = turned ? output.ModeWidth : output.ModeHeight;
}

// Whether a surface of w x h logical pixels has the output's shape (to a
// logical pixel's rounding) while the output's pixels are no multiple of w x h
// at its integer scale.
bool FractionallyScaledOutput(int64_t w, int64_t h, int64_t pixelW, int64_t pixelH, int64_t scale) {
  if (pixelW <= 0 || pixelH <= 0) return false;
  if (pixelW == w * scale && pixelH == h * scale) return false;
  const int64_t slack = pixelW > pixelH ? pixelW : pixelH;
  return std::llabs(pixelW * h - pixelH * w) <= slack;
}

BufferLayout Layout(int64_t width, int64_t height, int bufferScale, bool viewport) {
  return BufferLayout{ClampSide(width), ClampSide(height), bufferScale, viewport};
}

}  // namespace

BufferLayout ChooseBufferLayout(int logicalWidth, int logicalHeight, const ScaleInputs& in) {
  const int64_t w = logicalWidth < 1 ? 1 : logicalWidth;
  const int64_t h = logicalHeight < 1 ? 1 : logicalHeight;
  if (in.Viewporter && in.Preferred120 > 0) {
    return Layout((w * in.Preferred120 + 60) / 120, (h * in.Preferred120 + 60) / 120, 1, true);
  }
  const int64_t largest = w > h ? w : h;
  int64_t scale = in.Output.Scale < 1 ? 1 : in.Output.Scale;
  int64_t pixelW = 0, pixelH = 0;
  PixelSize(in.Output, &pixelW, &pixelH);
  if (in.Viewporter && FractionallyScaledOutput(w, h, pixelW, pixelH, scale)) {
    return Layout(pixelW, pixelH, 1, true);
  }
  // The buffer's sides must be multiples of its scale: bound the scale, not the sides.
  if (scale * largest > MaxSurfaceSide) {
    scale = largest >= MaxSurfaceSide ? 1 : MaxSurfaceSide / largest;
  }
  return Layout(w * scale, h * scale, static_cast<int>(scale), false);
}
