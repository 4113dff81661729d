// From a decoded image to the RGBA pixels a texture is made of: plain pixel
// work, so that it runs (and is tested) without a GL.
#ifndef GOSSAMIRE_FORMATS_TEXTURE_RGBA_H
#define GOSSAMIRE_FORMATS_TEXTURE_RGBA_H

#include <cstdint>

#include "formats/texture_image.h"

// True for a 32-bit image whose descriptor gives its fourth byte as 8 bits of
// alpha.
bool HasOwnAlpha(const TextureImage& image);

// Fills rgba (Width × Height × 4 bytes) from the decoded image. The alpha of
// each pixel follows the entry's transparency mode: colour key (alpha 0 where
// red, green and blue equal the first pixel's), brightness (the largest of
// the three), else opaque, or the image's own alpha when it has one. False,
// with nothing written, when the image holds no pixels.
bool ConvertToRgba(const TextureImage& image, uint32_t mode, uint8_t* rgba);

// True when the alpha map has a pixel for every pixel of the image.
bool AlphaMapCovers(const TextureImage& image, const TextureImage& alphaMap);

// The same with the alpha of pixel n taken from the red of the alpha map's
// pixel n (row by row). False, with nothing written, when the image holds no
// pixels or the alpha map does not cover it.
bool ConvertToRgbaWithAlphaMap(const TextureImage& image, const TextureImage& alphaMap,
                               uint8_t* rgba);

#endif
