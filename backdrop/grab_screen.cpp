// Getting the saver window out of the way and copying the screen into the
// backdrop texture.
#include "backdrop/backdrop.h"
#include "platform/gl.h"
#include "platform/pixels.h"
#include "platform/platform.h"

uint32_t BackdropTexture = 0;

void MoveSaverWindow(uintptr_t window, bool restore) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (!PlatformGetWindowRect(window, &left, &top, &right, &bottom)) return;
  const int32_t width = right - left;
  const int32_t height = bottom - top;
  if (restore) {
    PlatformMoveWindow(window, 0, 0, width, height, false);
    return;
  }
  // The top-left corner goes where the bottom-right corner was: a full-screen
  // window leaves the screen entirely, and what it covered repaints. A window
  // that stays (not the host's to move) uncovers nothing worth waiting for.
  if (!PlatformMoveWindow(window, right, bottom, width, height, true)) return;
  PlatformRepaintDesktop();
  PlatformSleep(1000);
}

bool GrabScreen() {
  int32_t screenWidth = 0, screenHeight = 0;
  PlatformScreen* screen = PlatformOpenScreen(&screenWidth, &screenHeight);
  if (!screen) return false;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const int32_t width = TextureSizeFor(screenWidth, maxSize);
  const int32_t height = TextureSizeFor(screenHeight, maxSize);
  uint8_t* bits = nullptr;
  PlatformBitmap* bitmap =
      width > 0 && height > 0 ? PlatformStretchScreen(screen, width, height, &bits) : nullptr;
  if (!bitmap) {
    PlatformCloseScreen(screen);
    return false;
  }
  ConvertBgrxToRgba(bits, static_cast<size_t>(width) * static_cast<size_t>(height));
  GLuint name = 0;
  glGenTextures(1, &name);
  BackdropTexture = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows go up row for row: texture row 0 is the screen's bottom row.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bits);
  PlatformDeleteBitmap(bitmap);
  PlatformCloseScreen(screen);
  return true;
}
