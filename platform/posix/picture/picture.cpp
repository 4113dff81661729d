// Picture files through the one in-memory decoder (picture/), scaled with
// stb_image_resize.
#include <stb_image_resize.h>

#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "platform/posix/picture/bitmap.h"
#include "platform/posix/picture/picture_decode.h"

struct PlatformPicture {
  DecodedPicture Pixels;
};

namespace {

// Pixels at 96 to the inch, as the desktop counts them, in 0.01 mm.
int32_t Himetric(int pixels) {
  return static_cast<int32_t>((static_cast<long long>(pixels) * 2540 + 48) / 96);
}

}  // namespace

PlatformPicture* PlatformLoadPicture(const char* path) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!ReadPictureFile(path, &data, &size)) return nullptr;
  auto* picture = new (std::nothrow) PlatformPicture;
  const bool decoded = picture && DecodePicture(data, size, &picture->Pixels);
  std::free(data);
  if (!decoded) {
    delete picture;
    return nullptr;
  }
  return picture;
}

void PlatformMeasurePicture(const PlatformPicture* picture, int32_t* himetricWidth,
                            int32_t* himetricHeight) {
  *himetricWidth = Himetric(static_cast<int>(picture->Pixels.Width));
  *himetricHeight = Himetric(static_cast<int>(picture->Pixels.Height));
}

PlatformBitmap* PlatformRenderPicture(PlatformPicture* picture, int32_t himetricWidth,
                                      int32_t himetricHeight, int32_t width, int32_t height,
                                      uint8_t** bits) {
  // The whole picture is always drawn, so its HIMETRIC size is not needed.
  (void)himetricWidth;
  (void)himetricHeight;
  if (!picture || !picture->Pixels.Rgba) return nullptr;
  const DecodedPicture& pixels = picture->Pixels;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  auto* scaled = static_cast<uint8_t*>(std::malloc(rowBytes * static_cast<size_t>(height)));
  PlatformBitmap* bitmap = scaled ? NewBitmap(width, height) : nullptr;
  // Filtered in linear light, weighted by alpha, edges clamped.
  if (!bitmap || !stbir_resize_uint8_srgb(pixels.Rgba, static_cast<int>(pixels.Width),
                                          static_cast<int>(pixels.Height), 0,
                                          scaled, width, height, 0, 4, 3, 0)) {
    std::free(scaled);
    PlatformDeleteBitmap(bitmap);
    return nullptr;
  }
  // Bottom-up rows of blue, green, red, x: the picture's top row goes last.
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* in = scaled + static_cast<size_t>(height - 1 - row) * rowBytes;
    uint8_t* out = bitmap->Bits + static_cast<size_t>(row) * rowBytes;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 0;
    }
  }
  std::free(scaled);
  *bits = bitmap->Bits;
  return bitmap;
}

void PlatformReleasePicture(PlatformPicture* picture) {
  if (!picture) return;
  FreeDecodedPicture(&picture->Pixels);
  delete picture;
}
