/*
 * Turns a picture file held in memory into RGBA pixels. The file's signature picks one decoder,
 * which receives the pixel limit and the caller's picture to fill. NewPicturePixels joins the size
 * check to the allocation, and FreeDecodedPicture ends the ownership of the pixels.
 */
#include "platform/posix/picture/picture_decode.h"

#include <cstdlib>

#include "platform/posix/picture/decoders.h"
#include "platform/posix/picture/picture_format.h"

bool PictureFits(uint64_t width, uint64_t height, uint64_t maxPixels) {
  // Each side is checked first, so the product cannot overflow.
  return width != 0 && height != 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         width * height <= maxPixels;
}

bool NewPicturePixels(uint64_t width, uint64_t height, uint64_t maxPixels,
                      DecodedPicture* picture) {
  if (!PictureFits(width, height, maxPixels)) return false;
  // Pixels start as transparent black, so any that a decoder leaves unwritten hold no stale
  // memory.
  picture->Rgba = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width * height), 4));
  if (!picture->Rgba) return false;
  picture->Width = static_cast<uint32_t>(width);
  picture->Height = static_cast<uint32_t>(height);
  return true;
}

void FreeDecodedPicture(DecodedPicture* picture) {
  // Freeing null does nothing, so an empty or already freed picture may come here again.
  std::free(picture->Rgba);
  *picture = DecodedPicture{};
}

bool DecodePicture(const uint8_t* data, size_t size, DecodedPicture* picture,
                   uint64_t maxPixels) {
  *picture = DecodedPicture{};
  if (!data || size > MaxPictureFileBytes) return false;
  bool decoded = false;
  switch (PictureFormatOf(data, size)) {
    case PictureFormat::Jpeg: decoded = DecodeJpeg(data, size, maxPixels, picture); break;
    case PictureFormat::Png: decoded = DecodePng(data, size, maxPixels, picture); break;
    case PictureFormat::Gif: decoded = DecodeGif(data, size, maxPixels, picture); break;
    case PictureFormat::Bmp: decoded = DecodeBmp(data, size, maxPixels, picture); break;
    case PictureFormat::Webp: decoded = DecodeWebp(data, size, maxPixels, picture); break;
    case PictureFormat::Unknown: break;
  }
  // A decoder may fail after allocating; its pixels are released here.
  if (!decoded) FreeDecodedPicture(picture);
  return decoded;
}
