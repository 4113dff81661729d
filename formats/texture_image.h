// A decoded TGA image and the OpenGL texture made from it.
#ifndef GOSSAMIRE_FORMATS_TEXTURE_IMAGE_H
#define GOSSAMIRE_FORMATS_TEXTURE_IMAGE_H

#include <cstdint>
#include <memory>

struct TextureImage {
  TextureImage() = default;
  ~TextureImage();  // releases as ReleaseTextureImage does
  TextureImage(const TextureImage&) = delete;
  TextureImage& operator=(const TextureImage&) = delete;

  // Width × Height pixels of BitsPerPixel / 8 bytes each, red, green, blue
  // (then alpha), rows in stored order; none until decoded and after upload.
  std::unique_ptr<uint8_t[]> Pixels;
  uint32_t BitsPerPixel = 0;  // 24 or 32
  // The image descriptor's attribute bits: 8 when the fourth byte of a 32-bit
  // pixel is alpha; many tools write 0 there and leave those bytes zero.
  uint32_t AlphaBits = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t GlTexture = 0;  // 0 while there is none
};

// Frees the pixels and deletes the texture (needs the GL context that made it
// when there is one).
void ReleaseTextureImage(TextureImage& image);

#endif
