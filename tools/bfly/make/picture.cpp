/*
 * Loads a picture in two steps, file bytes and then RGBA pixels, and copies the result into the
 * caller's vector; *picture is written only once both have succeeded.
 */
#include "tools/bfly/make/picture.h"

#include <cstdlib>

#include "platform/posix/picture/picture_decode.h"

bool ReadRgbaPicture(const std::string& path, RgbaPicture* picture, std::string* error) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!ReadPictureFile(path.c_str(), &data, &size)) {
    *error = "cannot read " + path + " (not a regular file, unreadable or too large)";
    return false;
  }
  DecodedPicture decoded;
  const bool ok = DecodePicture(data, size, &decoded);
  // Freed before ok is tested, so both outcomes release the file's bytes.
  std::free(data);
  if (!ok) {
    *error = path + " is not a picture the loader reads (JPEG, PNG, WebP, GIF or BMP)";
    return false;
  }
  picture->Width = int(decoded.Width);
  picture->Height = int(decoded.Height);
  picture->Rgba.assign(decoded.Rgba, decoded.Rgba + size_t(decoded.Width) * decoded.Height * 4);
  FreeDecodedPicture(&decoded);
  return true;
}
