// Picture files decoded in memory with libraries made for untrusted input:
// JPEG (libjpeg-turbo), PNG (libpng), GIF's first frame (giflib), WebP
// (libwebp) and BMP (a reader of our own). The format is chosen by the
// file's first bytes, never by its name.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_PICTURE_DECODE_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_PICTURE_DECODE_H

#include <cstddef>
#include <cstdint>

// Files and pictures above these sizes are refused rather than read: no
// wallpaper needs them, and they would take the memory of the host.
constexpr size_t MaxPictureFileBytes = size_t{256} << 20;
constexpr uint64_t MaxPicturePixels = uint64_t{64} << 20;
// Each side is held too: a picture thousands of times wider than tall costs
// the scaler far more than its pixel count says. 65,535 is as much as GIF
// and JPEG can hold.
constexpr uint32_t MaxPictureSide = 65535;

// Upright rows, top first, of red, green, blue and alpha, 8 bits each.
struct DecodedPicture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t* Rgba = nullptr;  // malloc'ed; FreeDecodedPicture gives it back
};

// Decodes a whole picture file held in memory. A picture of more than
// maxPixels, or with a side over MaxPictureSide, is refused before anything
// is allocated for it. On failure the picture is left empty.
bool DecodePicture(const uint8_t* data, size_t size, DecodedPicture* picture,
                   uint64_t maxPixels = MaxPicturePixels);
void FreeDecodedPicture(DecodedPicture* picture);
// Whether a picture of these sides may be decoded at all: neither empty nor
// over MaxPictureSide or maxPixels. Decoders ask it of a header before they
// allocate anything.
bool PictureFits(uint64_t width, uint64_t height, uint64_t maxPixels);

// The whole of a regular file of at most maxBytes, in a malloc'ed buffer.
// Opened without blocking, so a pipe, a device or a directory named like a
// picture fails at once instead of hanging the caller.
bool ReadPictureFile(const char* path, uint8_t** data, size_t* size,
                     size_t maxBytes = MaxPictureFileBytes);
// The same from a file already open (and left open), read from where it is.
bool ReadPictureDescriptor(int fd, uint8_t** data, size_t* size,
                           size_t maxBytes = MaxPictureFileBytes);

#endif
