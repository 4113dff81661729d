// The screen a grab reads on Linux: under the Wayland host, which names its
// output, that output through the compositor; otherwise the X root window.
#include <cstdlib>
#include <new>

#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/screen/screen_sources.h"

struct PlatformScreen {
  X11Screen* X11 = nullptr;
  WaylandScreen* Wayland = nullptr;
};

PlatformScreen* PlatformOpenScreen(int32_t* width, int32_t* height) {
  auto* screen = new (std::nothrow) PlatformScreen;
  if (!screen) return nullptr;
  const char* output = std::getenv(GOSSAMIRE_WAYLAND_OUTPUT_VARIABLE);
  if (output) {
    screen->Wayland = WaylandOpenScreen(output, width, height);
  } else {
    screen->X11 = X11OpenScreen(width, height);
  }
  if (!screen->X11 && !screen->Wayland) {
    delete screen;
    return nullptr;
  }
  return screen;
}

PlatformBitmap* PlatformStretchScreen(PlatformScreen* screen, int32_t width, int32_t height,
                                      uint8_t** bits) {
  if (!screen) return nullptr;
  if (screen->X11) return X11StretchScreen(screen->X11, width, height, bits);
  return WaylandStretchScreen(screen->Wayland, width, height, bits);
}

void PlatformCloseScreen(PlatformScreen* screen) {
  if (!screen) return;
  X11CloseScreen(screen->X11);
  WaylandCloseScreen(screen->Wayland);
  delete screen;
}
