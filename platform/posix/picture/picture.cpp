// Picture files through the one in-memory decoder (picture/), scaled by
// RenderDecodedPicture.

#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/picture/render_picture.h"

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
  if (!picture) return nullptr;
  return RenderDecodedPicture(picture->Pixels, width, height, bits);
}

void PlatformReleasePicture(PlatformPicture* picture) {
  if (!picture) return;
  FreeDecodedPicture(&picture->Pixels);
  delete picture;
}
