/*
 * Turns a decoded image into an RGBA OpenGL texture and then drops the decoded pixels. Both upload
 * functions finish the conversion into a temporary buffer before DefineTexture makes the first GL
 * call, so a failed conversion or allocation generates no texture name. A GL context must be
 * current when they run.
 */
#include "draw/texture_upload.h"

#include "formats/bfly_file.h"
#include "formats/owned_array.h"
#include "formats/pixel_block.h"
#include "formats/texture_bleed.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

void DefineTexture(TextureImage& image, const uint8_t* rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  image.GlTexture = name;
  glBindTexture(GL_TEXTURE_2D, name);
  // The pixels are copied during this call, so the callers' temporary buffer may be freed as soon
  // as DefineTexture returns.
  glTexImage2D(GL_TEXTURE_2D, 0, 4, static_cast<GLsizei>(image.Width),
               static_cast<GLsizei>(image.Height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With the pixels gone, a second upload of the same image stops at the Pixels test instead of
  // generating another name and losing this one.
  image.Pixels.reset();
}

}  // namespace

uint32_t MaxTextureSide() {
  // Every GL holds at least 64.
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side < 64 ? 64u : static_cast<uint32_t>(side);
}

const TextureMaker& GlTextureMaker() {
  static const TextureMaker maker = {MaxTextureSide, UploadTexture, UploadTextureWithAlphaMap};
  return maker;
}

bool UploadTexture(TextureImage& image, uint32_t mode) {
  if (!image.Pixels) return false;
  std::size_t size = 0;
  if (!PixelBlockBytes(image.Width, image.Height, 4, size)) return false;
  auto rgba = NewArray<uint8_t>(size);
  if (!rgba) return false;
  if (!ConvertToRgba(image, mode, rgba.get())) return false;
  // The scratch buffer holds one byte per texel: a 256 x 256 image takes 65536 bytes beside its
  // 262144 bytes of RGBA.
  if (mode == BflyModeColourKey) {
    // Without it the key colour bleeds into the wing's filtered edge.
    auto scratch = NewArray<uint8_t>(static_cast<std::size_t>(image.Width) * image.Height);
    if (!scratch) return false;
    BleedIntoTransparentTexels(rgba.get(), image.Width, image.Height, scratch.get());
  }
  DefineTexture(image, rgba.get());
  return true;
}

bool UploadTextureWithAlphaMap(TextureImage& image, const TextureImage& alphaMap) {
  if (!image.Pixels) return false;
  // Reading one alpha pixel per colour pixel would run past a smaller map.
  if (!AlphaMapCovers(image, alphaMap)) {
    PlatformMessageBox("Invalid texture information", "ERROR");
    return false;
  }
  std::size_t size = 0;
  if (!PixelBlockBytes(image.Width, image.Height, 4, size)) return false;
  auto rgba = NewArray<uint8_t>(size);
  if (!rgba) return false;
  if (!ConvertToRgbaWithAlphaMap(image, alphaMap, rgba.get())) return false;
  DefineTexture(image, rgba.get());
  return true;
}
