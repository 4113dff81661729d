// The per-format decoders behind DecodePicture. Each fills a DecodedPicture
// whose pixels come from NewPicturePixels, and leaves it empty on failure.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_DECODERS_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_DECODERS_H

#include <cstddef>
#include <cstdint>

#include "platform/posix/picture/picture_decode.h"

bool DecodeJpeg(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture);
bool DecodePng(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture);
bool DecodeGif(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture);
bool DecodeWebp(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture);
bool DecodeBmp(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture);

// Allocates the picture's pixels (zeroed: transparent black) once its size
// is known; false, with nothing allocated, for an empty picture, one of
// more than maxPixels or one with a side over MaxPictureSide.
bool NewPicturePixels(uint64_t width, uint64_t height, uint64_t maxPixels,
                      DecodedPicture* picture);

#endif
