// The in-memory picture decoder on arbitrary bytes, the format chosen by
// the signature as the loader does: JPEG, PNG, GIF, BMP and WebP.
#include <cstddef>
#include <cstdint>

#include "platform/posix/picture/picture_decode.h"

namespace {

// Lower than the saver's limit, so that a small input claiming a large
// picture stays quick; the limit's own checks are the same.
constexpr uint64_t MaxPixels = uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  DecodedPicture picture;
  if (!DecodePicture(data, size, &picture, MaxPixels)) {
    if (picture.Rgba || picture.Width || picture.Height) __builtin_trap();
    return 0;
  }
  const uint64_t pixels = uint64_t{picture.Width} * picture.Height;
  if (!picture.Rgba || pixels == 0 || pixels > MaxPixels) __builtin_trap();
  // Every pixel was allocated: the sanitizer sees a short buffer here.
  unsigned sum = 0;
  for (uint64_t i = 0; i < pixels * 4; i += 97) sum += picture.Rgba[i];
  sum += picture.Rgba[pixels * 4 - 1];
  asm volatile("" : : "r"(sum));
  FreeDecodedPicture(&picture);
  return 0;
}
