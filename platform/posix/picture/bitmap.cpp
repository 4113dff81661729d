/*
 * Creates and frees bitmaps, each owning a zeroed pixel buffer of four bytes per pixel.
 */
#include "platform/posix/picture/bitmap.h"

#include <cstdlib>
#include <new>

#include "platform/platform.h"

PlatformBitmap* NewBitmap(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return nullptr;
  // Widened before multiplying: 30000 x 30000 x 4 is 3600000000, too large for int32_t.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  auto* bitmap = new (std::nothrow) PlatformBitmap;
  if (!bitmap) return nullptr;
  bitmap->Bits = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!bitmap->Bits) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

void PlatformDeleteBitmap(PlatformBitmap* bitmap) {
  if (!bitmap) return;
  std::free(bitmap->Bits);
  delete bitmap;
}
