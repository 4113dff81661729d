// Scaled with stb_image_resize, after a box filter when the picture is much
// larger than the bitmap. The resizer sums its buffers in int and sizes its
// filters by the shrink factor: at most FilterSpan times, on sides within
// MaxPictureSide and areas within MaxPicturePixels, every buffer stays a few
// megabytes and every count far below 2^31.
#include "platform/posix/picture/render_picture.h"

#include <stb_image_resize.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/picture/bitmap.h"
#include "platform/posix/picture/box_reduce.h"

namespace {

constexpr uint32_t FilterSpan = 4;

bool FitsBitmap(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && static_cast<uint32_t>(width) <= MaxPictureSide &&
         static_cast<uint32_t>(height) <= MaxPictureSide &&
         uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) <= MaxPicturePixels;
}

// Filtered in linear light, weighted by alpha, edges clamped: top-down RGBA.
bool Resize(const DecodedPicture& in, int32_t width, int32_t height, uint8_t* out) {
  return stbir_resize_uint8_srgb(in.Rgba, static_cast<int>(in.Width),
                                 static_cast<int>(in.Height), 0, out, width, height, 0, 4, 3,
                                 0) != 0;
}

// Bottom-up rows of blue, green, red, x: the picture's top row goes last.
void ToBitmapRows(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* bits) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* in = rgba + static_cast<size_t>(height - 1 - row) * rowBytes;
    uint8_t* out = bits + static_cast<size_t>(row) * rowBytes;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 0;
    }
  }
}

// The picture resized into top-down RGBA, through a box-filtered copy when
// it is more than FilterSpan times the size on either side.
bool Scale(const DecodedPicture& picture, int32_t width, int32_t height, uint8_t* out) {
  const uint32_t factorX = ShrinkFactor(picture.Width, static_cast<uint32_t>(width), FilterSpan);
  const uint32_t factorY =
      ShrinkFactor(picture.Height, static_cast<uint32_t>(height), FilterSpan);
  if (factorX == 1 && factorY == 1) return Resize(picture, width, height, out);
  DecodedPicture reduced;
  const bool scaled = BoxReduce(picture, factorX, factorY, &reduced) &&
                      Resize(reduced, width, height, out);
  FreeDecodedPicture(&reduced);
  return scaled;
}

}  // namespace

PlatformBitmap* RenderDecodedPicture(const DecodedPicture& picture, int32_t width,
                                     int32_t height, uint8_t** bits) {
  if (!picture.Rgba || !FitsBitmap(width, height) ||
      !PictureFits(picture.Width, picture.Height, MaxPicturePixels)) {
    return nullptr;
  }
  auto* scaled = static_cast<uint8_t*>(
      std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
  PlatformBitmap* bitmap = scaled ? NewBitmap(width, height) : nullptr;
  if (!bitmap || !Scale(picture, width, height, scaled)) {
    std::free(scaled);
    PlatformDeleteBitmap(bitmap);
    return nullptr;
  }
  ToBitmapRows(scaled, width, height, bitmap->Bits);
  std::free(scaled);
  *bits = bitmap->Bits;
  return bitmap;
}
