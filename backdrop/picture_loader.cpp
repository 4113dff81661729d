// Picture files into the backdrop texture.
#include "backdrop/picture_loader.h"

#include <cstring>

#include "backdrop/backdrop.h"
#include "platform/gl.h"
#include "platform/pixels.h"
#include "platform/platform.h"

namespace {

constexpr size_t PathSize = 260;
constexpr int32_t PictureSize = 512;

// Appends text to path[PathSize]; false (path unchanged) when the result
// would not fit, so a long name is never cut into another path.
bool AppendToPath(char* path, const char* text) {
  const size_t used = std::strlen(path);
  const size_t added = std::strlen(text);
  if (used + added >= PathSize) return false;
  std::memcpy(path + used, text, added + 1);
  return true;
}

void DeleteBitmap(PictureLoader& loader) {
  PlatformDeleteBitmap(loader.Bitmap);
  loader.Bitmap = nullptr;
  loader.Bits = nullptr;
}

}  // namespace

bool PictureLoader::LoadFromPath(const char* path) {
  PlatformReleasePicture(Picture);
  Picture = PlatformLoadPicture(path);
  return Picture != nullptr;
}

void PictureLoader::Measure() {
  HimetricWidth = HimetricHeight = PixelWidth = PixelHeight = 0;
  if (!Picture) return;
  PlatformMeasurePicture(Picture, &HimetricWidth, &HimetricHeight);
}

bool PictureLoader::RenderToBitmap() {
  DeleteBitmap(*this);
  if (!Picture || PixelWidth < 1 || PixelHeight < 1) return false;
  Bitmap = PlatformRenderPicture(Picture, HimetricWidth, HimetricHeight, PixelWidth, PixelHeight,
                                 &Bits);
  if (!Bitmap) Bits = nullptr;
  return Bitmap != nullptr;
}

void PictureLoader::ConvertToRgba() {
  if (!Bits) return;
  ConvertBgrxToRgba(Bits, static_cast<size_t>(PixelWidth) * static_cast<size_t>(PixelHeight));
}

void PictureLoader::UploadPicture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  TextureName = name;
  glBindTexture(GL_TEXTURE_2D, name);
  // Wrap modes stay at their default, GL_REPEAT.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The bitmap is bottom-up, so texture row 0 is the picture's bottom row.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, PixelWidth, PixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               Bits);
  DeleteBitmap(*this);
}

void PictureLoader::ReleasePicture() {
  if (Picture) {
    PlatformReleasePicture(Picture);
    Picture = nullptr;
    HimetricWidth = HimetricHeight = PixelWidth = PixelHeight = 0;
  }
  DeleteBitmap(*this);
}

bool LoadBackdropPicture(const char* path, uint32_t& texture) {
  // Only one backdrop texture exists at a time. The variable is cleared too,
  // so a failed load leaves no stale name that a later texture could reuse.
  const GLuint old = texture;
  glDeleteTextures(1, &old);
  texture = 0;

  char workingPath[PathSize] = "";
  if (!AppendToPath(workingPath, path)) return false;
  PictureLoader loader;
  if (!loader.LoadFromPath(workingPath)) {
    // Not a picture: taken as a folder, a random picture of which is loaded.
    const char separator[2] = {PlatformPathSeparator(), '\0'};
    const size_t length = std::strlen(workingPath);
    if (length == 0 || workingPath[length - 1] != separator[0]) {
      if (!AppendToPath(workingPath, separator)) return false;
    }
    char name[PathSize];
    if (!PickRandomPicture(workingPath, name)) return false;
    if (!AppendToPath(workingPath, name)) return false;
    // The picked file may have gone, or may not decode.
    if (!loader.LoadFromPath(workingPath)) return false;
  }
  loader.Measure();
  loader.PixelWidth = PictureSize;
  loader.PixelHeight = PictureSize;
  if (!loader.RenderToBitmap()) {
    loader.ReleasePicture();
    return false;
  }
  loader.ConvertToRgba();
  loader.UploadPicture();
  texture = loader.TextureName;
  loader.ReleasePicture();
  return true;
}
