// Picture files decoded with stb_image (JPEG, PNG, GIF's first frame, BMP)
// and libwebp (WebP), scaled with stb_image_resize.
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/posix/bitmap.h"
#include "platform/posix/picture_format.h"

struct PlatformPicture {
  PictureFormat Format = PictureFormat::Unknown;
  int Width = 0;
  int Height = 0;
  // Top-down rows of red, green, blue, alpha; freed by the decoder's own free.
  uint8_t* Rgba = nullptr;
};

namespace {

// Files and pictures above these sizes are refused rather than read: no
// wallpaper needs them, and they would take the memory of the host.
constexpr long MaxFileBytes = 256L << 20;
constexpr long long MaxPixels = 64LL << 20;

// The whole file in a malloc'ed buffer; null when it cannot be read.
uint8_t* ReadFile(const char* path, size_t* size) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  uint8_t* data = nullptr;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length > 0 && length <= MaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (data && std::fread(data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
      std::free(data);
      data = nullptr;
    }
  }
  std::fclose(file);
  *size = data ? static_cast<size_t>(length) : 0;
  return data;
}

bool Decode(const uint8_t* data, size_t size, PlatformPicture* picture) {
  int width = 0, height = 0, channels = 0;
  if (picture->Format == PictureFormat::Webp) {
    if (!WebPGetInfo(data, size, &width, &height)) return false;
    if (static_cast<long long>(width) * height > MaxPixels) return false;
    picture->Rgba = WebPDecodeRGBA(data, size, &width, &height);
  } else {
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
    if (static_cast<long long>(width) * height > MaxPixels) return false;
    // A GIF gives its first frame.
    picture->Rgba = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  }
  picture->Width = width;
  picture->Height = height;
  return picture->Rgba && width > 0 && height > 0;
}

// Pixels at 96 to the inch, as the desktop counts them, in 0.01 mm.
int32_t Himetric(int pixels) {
  return static_cast<int32_t>((static_cast<long long>(pixels) * 2540 + 48) / 96);
}

}  // namespace

PlatformPicture* PlatformLoadPicture(const char* path) {
  if (!path || !*path) return nullptr;
  size_t size = 0;
  uint8_t* data = ReadFile(path, &size);
  if (!data) return nullptr;
  auto* picture = new (std::nothrow) PlatformPicture;
  bool decoded = false;
  if (picture) {
    picture->Format = PictureFormatOf(data, size);
    decoded = picture->Format != PictureFormat::Unknown && Decode(data, size, picture);
  }
  std::free(data);
  if (!decoded) {
    PlatformReleasePicture(picture);
    return nullptr;
  }
  return picture;
}

void PlatformMeasurePicture(const PlatformPicture* picture, int32_t* himetricWidth,
                            int32_t* himetricHeight) {
  *himetricWidth = Himetric(picture->Width);
  *himetricHeight = Himetric(picture->Height);
}

PlatformBitmap* PlatformRenderPicture(PlatformPicture* picture, int32_t himetricWidth,
                                      int32_t himetricHeight, int32_t width, int32_t height,
                                      uint8_t** bits) {
  // The whole picture is always drawn, so its HIMETRIC size is not needed.
  (void)himetricWidth;
  (void)himetricHeight;
  if (!picture || !picture->Rgba) return nullptr;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  auto* scaled = static_cast<uint8_t*>(std::malloc(rowBytes * static_cast<size_t>(height)));
  PlatformBitmap* bitmap = scaled ? NewBitmap(width, height) : nullptr;
  // Filtered in linear light, weighted by alpha, edges clamped.
  if (!bitmap || !stbir_resize_uint8_srgb(picture->Rgba, picture->Width, picture->Height, 0,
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
  if (picture->Format == PictureFormat::Webp) {
    WebPFree(picture->Rgba);
  } else {
    stbi_image_free(picture->Rgba);
  }
  delete picture;
}
