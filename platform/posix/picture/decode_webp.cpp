/*
 * Reads a WebP picture's sides from its header, then has libwebp decode straight into pixels
 * allocated to that size.
 */
#include <webp/decode.h>

#include "platform/posix/picture/decoders.h"

bool DecodeWebp(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture) {
  int width = 0, height = 0;
  // The header's sides, checked before the library or we allocate anything.
  if (!WebPGetInfo(data, size, &width, &height) || width <= 0 || height <= 0) return false;
  if (!NewPicturePixels(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxPixels,
                        picture)) {
    return false;
  }
  // Rows are packed without padding: 10 pixels across make a stride of 40 bytes.
  const size_t stride = static_cast<size_t>(width) * 4;
  return WebPDecodeRGBAInto(data, size, picture->Rgba, stride * static_cast<size_t>(height),
                            static_cast<int>(stride)) != nullptr;
}
