// The screen as the X root window shows it, or under XScreenSaver as the
// daemon saw it before blanking.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <new>

#include "platform/pixels.h"
#include "platform/platform.h"
#include "platform/posix/picture/bitmap.h"
#include "platform/posix/screen/screen_sources.h"
#include "platform/posix/x11/x11_connection.h"
#include "platform/posix/x11/xscreensaver_env.h"
#include "platform/posix/x11/xscreensaver_grab.h"

struct X11Screen {
  X11Connection Connection;
  ::Window Root = 0;
  ::Window Saver = 0;  // XScreenSaver's window for this process; 0 when on our own
  bool Daemon = false;  // XScreenSaver's daemon runs: it has a snapshot to give
  int32_t Width = 0;
  int32_t Height = 0;
};

namespace {

// Bits of a channel mask: where it starts and how wide it is.
void MaskShape(unsigned long mask, int* shift, int* bits) {
  *shift = 0;
  *bits = 0;
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*bits;
  }
}

uint8_t Channel(unsigned long pixel, int shift, int bits) {
  if (bits == 0) return 0;
  const unsigned long value = (pixel >> shift) & ((1UL << bits) - 1);
  return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1UL << bits) - 1));
}

// True when the image's memory already is blue, green, red, x per pixel.
bool IsBgrx(const XImage* image) {
  return image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
         image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
}

// Any other visual, pixel by pixel into packed top-down blue, green, red, x.
uint8_t* ToBgrx(XImage* image) {
  const size_t width = static_cast<size_t>(image->width);
  const size_t height = static_cast<size_t>(image->height);
  auto* pixels = static_cast<uint8_t*>(std::malloc(width * height * 4));
  if (!pixels) return nullptr;
  int rs, rb, gs, gb, bs, bb;
  MaskShape(image->red_mask, &rs, &rb);
  MaskShape(image->green_mask, &gs, &gb);
  MaskShape(image->blue_mask, &bs, &bb);
  uint8_t* out = pixels;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x, out += 4) {
      const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      out[0] = Channel(pixel, bs, bb);
      out[1] = Channel(pixel, gs, gb);
      out[2] = Channel(pixel, rs, rb);
      out[3] = 0;
    }
  }
  return pixels;
}

}  // namespace

X11Screen* X11OpenScreen(int32_t* width, int32_t* height) {
  auto* screen = new (std::nothrow) X11Screen;
  if (!screen) return nullptr;
  ::Display* display = screen->Connection.Display();
  XWindowAttributes attributes;
  screen->Connection.Catch();
  if (!display || !XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) ||
      !screen->Connection.Sync()) {
    delete screen;
    return nullptr;
  }
  screen->Root = DefaultRootWindow(display);
  screen->Width = attributes.width;
  screen->Height = attributes.height;
  unsigned long saver = 0;
  if (XScreenSaverWindow(&saver)) {
    // The window the environment names may be gone already.
    screen->Connection.Catch();
    const bool known = XGetWindowAttributes(display, saver, &attributes) != 0;
    if (screen->Connection.Sync() && known) {
      screen->Saver = saver;
      screen->Width = attributes.width;
      screen->Height = attributes.height;
    }
    // A top-level window that goes while it is looked at is no failure.
    screen->Connection.Catch();
    screen->Daemon = XScreenSaverDaemonRuns(display);
    screen->Connection.Sync();
  }
  *width = screen->Width;
  *height = screen->Height;
  return screen;
}

PlatformBitmap* X11StretchScreen(X11Screen* screen, int32_t width, int32_t height,
                                 uint8_t** bits) {
  if (!screen || screen->Width < 1 || screen->Height < 1) return nullptr;
  // Another saver's window (MATE's) covers the desktop and no snapshot of
  // it exists: the grab fails, so that the wallpaper or a picture is shown.
  if (screen->Saver && !screen->Daemon) return nullptr;
  PlatformBitmap* bitmap = NewBitmap(width, height);
  if (!bitmap) return nullptr;
  screen->Connection.Catch();
  XImage* image =
      screen->Saver
          ? GrabForXScreenSaver(screen->Connection.Display(), screen->Saver)
          : XGetImage(screen->Connection.Display(), screen->Root, 0, 0,
                      static_cast<unsigned>(screen->Width),
                      static_cast<unsigned>(screen->Height), AllPlanes, ZPixmap);
  if (!screen->Connection.Sync() && image) {
    XDestroyImage(image);
    image = nullptr;
  }
  if (!image) {
    PlatformDeleteBitmap(bitmap);
    return nullptr;
  }
  if (IsBgrx(image)) {
    StretchToBottomUp(reinterpret_cast<const uint8_t*>(image->data), image->width, image->height,
                      static_cast<size_t>(image->bytes_per_line), bitmap->Bits, width, height);
  } else {
    uint8_t* pixels = ToBgrx(image);
    if (!pixels) {
      XDestroyImage(image);
      PlatformDeleteBitmap(bitmap);
      return nullptr;
    }
    StretchToBottomUp(pixels, image->width, image->height,
                      static_cast<size_t>(image->width) * 4, bitmap->Bits, width, height);
    std::free(pixels);
  }
  XDestroyImage(image);
  *bits = bitmap->Bits;
  return bitmap;
}

void X11CloseScreen(X11Screen* screen) { delete screen; }
