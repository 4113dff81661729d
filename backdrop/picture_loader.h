// One picture file on its way into a texture: decoded, rendered into a
// 512 x 512 bitmap, converted and uploaded. Lives for one load.
#ifndef GOSSAMIRE_BACKDROP_PICTURE_LOADER_H
#define GOSSAMIRE_BACKDROP_PICTURE_LOADER_H

#include <cstdint>

struct PlatformBitmap;
struct PlatformPicture;

struct PictureLoader {
  // The bitmap with its drawing context (a bitmap section in a memory
  // context on Windows), bottom-up, 32 bits a pixel.
  PlatformBitmap* Bitmap = nullptr;
  PlatformPicture* Picture = nullptr;
  int32_t HimetricWidth = 0;
  int32_t HimetricHeight = 0;
  int32_t PixelWidth = 0;
  int32_t PixelHeight = 0;
  // The bitmap's pixel memory, owned by Bitmap.
  uint8_t* Bits = nullptr;
  uint32_t TextureName = 0;

  PictureLoader() = default;
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;
  ~PictureLoader() { ReleasePicture(); }

  // True when Picture now holds the decoded picture file.
  bool LoadFromPath(const char* path);
  // Fills the HIMETRIC size from the picture; clears the pixel size.
  void Measure();
  // True when Bits holds the whole picture, upright, scaled to the pixel size.
  bool RenderToBitmap();
  // Blue, green, red, x becomes red, green, blue, 255.
  void ConvertToRgba();
  // Makes TextureName from Bits and frees the bitmap.
  void UploadPicture();
  // Gives back the picture and whatever bitmap is left.
  void ReleasePicture();
};

#endif
