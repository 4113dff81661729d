/*
 * Tells picture formats apart by comparing leading bytes with fixed signatures.
 */
#include "platform/posix/picture/picture_format.h"

#include <cstring>

PictureFormat PictureFormatOf(const uint8_t* head, size_t size) {
  auto startsWith = [&](const char* signature, size_t length, size_t at = 0) {
    // The length is tested first, so a short or empty head is never read past its end.
    return size >= at + length && std::memcmp(head + at, signature, length) == 0;
  };
  if (startsWith("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (startsWith("\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
  if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return PictureFormat::Gif;
  if (startsWith("BM", 2)) return PictureFormat::Bmp;
  // RIFF also holds other media, so bytes 8 to 11 decide.
  if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return PictureFormat::Webp;
  return PictureFormat::Unknown;
}
