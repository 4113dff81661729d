// The Linux form of a platform bitmap: packed rows of 4-byte pixels in
// memory the bitmap owns.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_BITMAP_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_BITMAP_H

#include <cstdint>

struct PlatformBitmap {
  uint8_t* Bits = nullptr;
};

// A zero-filled width x height bitmap; null when it cannot be allocated.
PlatformBitmap* NewBitmap(int32_t width, int32_t height);

#endif
