// A decoded picture scaled into a platform bitmap, apart from the reading of
// files so that the fuzzer can drive it from bytes.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_RENDER_PICTURE_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_RENDER_PICTURE_H

#include <cstdint>

#include "platform/posix/picture/picture_decode.h"

struct PlatformBitmap;

// The whole picture scaled into a new width x height bitmap: bottom-up rows
// of blue, green, red and 0. Sides of 1 to MaxPictureSide and at most
// MaxPicturePixels in all; null on failure. Writes the pixel memory into
// *bits.
PlatformBitmap* RenderDecodedPicture(const DecodedPicture& picture, int32_t width,
                                     int32_t height, uint8_t** bits);

#endif
