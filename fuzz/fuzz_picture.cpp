// A picture file's whole way into the backdrop on arbitrary bytes: the
// in-memory decoder, the format chosen by the signature as the loader does
// (JPEG, PNG, GIF, BMP and WebP), then the scaling into the 512 x 512
// bitmap the texture is made from.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/picture/render_picture.h"

namespace {

// Lower than the saver's limit, so that a small input claiming a large
// picture stays quick; the limit's own checks are the same, and the side
// limit is the saver's, so thin pictures reach the scaler.
constexpr uint64_t MaxPixels = uint64_t{1} << 20;
constexpr int32_t TextureSide = 512;

// Reads bytes across the buffer and its last one: the sanitizer sees a
// short buffer here.
void Touch(const uint8_t* bytes, uint64_t count) {
  unsigned sum = 0;
  for (uint64_t i = 0; i < count; i += 97) sum += bytes[i];
  sum += bytes[count - 1];
  asm volatile("" : : "r"(sum));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  DecodedPicture picture;
  if (!DecodePicture(data, size, &picture, MaxPixels)) {
    if (picture.Rgba || picture.Width || picture.Height) __builtin_trap();
    return 0;
  }
  const uint64_t pixels = uint64_t{picture.Width} * picture.Height;
  if (!picture.Rgba || pixels == 0 || pixels > MaxPixels || picture.Width > MaxPictureSide ||
      picture.Height > MaxPictureSide) {
    __builtin_trap();
  }
  Touch(picture.Rgba, pixels * 4);
  // Whatever the decoder gives, the scaler must take.
  uint8_t* bits = nullptr;
  PlatformBitmap* bitmap = RenderDecodedPicture(picture, TextureSide, TextureSide, &bits);
  if (!bitmap || !bits) __builtin_trap();
  Touch(bits, uint64_t{TextureSide} * TextureSide * 4);
  PlatformDeleteBitmap(bitmap);
  FreeDecodedPicture(&picture);
  return 0;
}
