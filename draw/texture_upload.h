// From a decoded image to an RGBA OpenGL texture, and the texture maker that
// hands this upload to the species build (which makes no GL call itself).
#ifndef GOSSAMIRE_DRAW_TEXTURE_UPLOAD_H
#define GOSSAMIRE_DRAW_TEXTURE_UPLOAD_H

#include <cstdint>

#include "formats/texture_image.h"
#include "formats/texture_rgba.h"
#include "scene/species.h"

// Uploads the decoded image as a linear-filtered, repeating texture into
// GlTexture and frees its pixels. False when the image holds no pixels or the
// conversion buffer cannot be had.
bool UploadTexture(TextureImage& image, uint32_t mode);

// The same with the alpha from the alpha map, which stays decoded. An alpha
// map smaller than the image is refused with "Invalid texture information".
bool UploadTextureWithAlphaMap(TextureImage& image, const TextureImage& alphaMap);

// The largest texture side the current GL accepts (at least 64).
uint32_t MaxTextureSide();

// The uploads above and the current GL's side limit, for LoadSpecies and the
// swarm's options.
const TextureMaker& GlTextureMaker();

#endif
