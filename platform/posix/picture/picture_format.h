// Recognising the picture files the module decodes: JPEG, PNG, GIF, BMP and
// WebP, by their first bytes.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_PICTURE_FORMAT_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_PICTURE_FORMAT_H

#include <cstddef>
#include <cstdint>

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Webp };

// How many leading bytes PictureFormatOf needs at most.
constexpr size_t PictureSignatureSize = 12;

PictureFormat PictureFormatOf(const uint8_t* head, size_t size);

// True when path names a regular file that starts like a picture of a known
// format.
bool IsLocalPictureFile(const char* path);

#endif
