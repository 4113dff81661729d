// The screens a grab can read on Linux: the X root window, and a Wayland
// output through the compositor's screen copy. platform_screen.cpp picks one.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SCREEN_SCREEN_SOURCES_H
#define GOSSAMIRE_PLATFORM_POSIX_SCREEN_SCREEN_SOURCES_H

#include <cstdint>

struct PlatformBitmap;

struct X11Screen;
X11Screen* X11OpenScreen(int32_t* width, int32_t* height);
PlatformBitmap* X11StretchScreen(X11Screen* screen, int32_t width, int32_t height, uint8_t** bits);
void X11CloseScreen(X11Screen* screen);

// A copy of one output, taken when it is opened. output names it
// (wl_output's name, "HEADLESS-1", "DP-2"); null or empty takes the first
// output the compositor lists.
struct WaylandScreen;
WaylandScreen* WaylandOpenScreen(const char* output, int32_t* width, int32_t* height);
PlatformBitmap* WaylandStretchScreen(WaylandScreen* screen, int32_t width, int32_t height,
                                     uint8_t** bits);
void WaylandCloseScreen(WaylandScreen* screen);

// The whole desktop through the desktop portal's Screenshot (session bus):
// packed top-down blue, green, red, x rows to free with free(), or null.
uint8_t* PortalScreenshot(int32_t* width, int32_t* height);

#endif
