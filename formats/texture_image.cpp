/*
 * Frees an image's pixels and GL texture; zeroing the name makes a second release do nothing.
 */
#include "formats/texture_image.h"

#include "platform/gl.h"

TextureImage::~TextureImage() { ReleaseTextureImage(*this); }

void ReleaseTextureImage(TextureImage& image) {
  image.Pixels.reset();
  if (image.GlTexture != 0) {
    GLuint name = image.GlTexture;
    glDeleteTextures(1, &name);
    image.GlTexture = 0;
  }
}
