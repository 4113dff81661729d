// Truevision TGA images as the data files store them: true-colour only,
// uncompressed (type 2) or run-length encoded (type 10), 24 or 32 bits per
// pixel, no identification field, no colour map, zero origin. Rows keep their
// stored order whatever the image descriptor's origin bits say; only its
// attribute bits are kept.
#ifndef GOSSAMIRE_FORMATS_TGA_H
#define GOSSAMIRE_FORMATS_TGA_H

#include <cstdint>

#include "formats/texture_image.h"
#include "formats/tga_format.h"

class BflyFile;

enum class TgaStatus {
  Ok,
  NoFile,             // no data file, or it is not open
  ShortFileHeader,    // the first 12 bytes
  WrongType,          // not a plain type 2 or type 10 image
  ShortInfoHeader,    // the 6 size bytes
  InvalidInfo,        // zero or too large a side, or not 24/32 bits
  OutOfMemory,        // the pixel block
  ShortImageData,     // uncompressed data or a raw packet ends early
  ShortRunPixel,      // a run packet's pixel value
  ShortPacketHeader,  // a packet header
  TooManyPixels,      // packets hold more pixels than the image
};

// The message and caption the loader shows for a status.
const char* TgaStatusText(TgaStatus status);
const char* TgaStatusCaption(TgaStatus status);

// Decodes the image at the file's current position into image, refusing a
// width or height above maxSide (the GL's largest texture) before anything is
// allocated. Shows nothing. On failure image holds no pixels.
TgaStatus DecodeTga(TextureImage& image, BflyFile* file, uint32_t maxSide);

// DecodeTga for the species loader: every failure shows its message in a
// (non-fatal) message box and returns false.
bool ReadTga(TextureImage& image, BflyFile* file, uint32_t maxSide);

#endif
