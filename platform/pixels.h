// Sizes and pixel work shared by the screen grab and the picture loader.
#ifndef GOSSAMIRE_PLATFORM_PIXELS_H
#define GOSSAMIRE_PLATFORM_PIXELS_H

#include <cstddef>
#include <cstdint>

// The smallest power of two not below size (at least 1), cut down to
// maxSize when larger.
int32_t TextureSizeFor(int32_t size, int32_t maxSize);

// Nearest-neighbour stretch of a top-down source (rows of sourceStride
// bytes, 4 bytes a pixel) onto a bottom-up target of packed rows: each target
// pixel copies the source pixel under its centre, so rows and columns are
// dropped or repeated, never blended.
void StretchToBottomUp(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                       size_t sourceStride, uint8_t* target, int32_t targetWidth,
                       int32_t targetHeight);

// Blue, green, red, x pixels become red, green, blue, 255, in place.
void ConvertBgrxToRgba(uint8_t* pixels, size_t count);

#endif
