// Plays xscreensaver-getimage for the grab tests: called as
//   paint_pixmap --display DISPLAY WINDOW PIXMAP
// it fills the pixmap with one colour (0xRRGGBB in PAINT_COLOUR) and exits
// with 0, as the real helper does once it has drawn the desktop.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "--display") != 0) return 2;
  Display* x = XOpenDisplay(argv[2]);
  if (!x) return 3;
  const Pixmap pixmap = std::strtoul(argv[4], nullptr, 0);
  const char* colour = std::getenv("PAINT_COLOUR");
  Window root = 0;
  int left = 0, top = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!colour || !XGetGeometry(x, pixmap, &root, &left, &top, &width, &height, &border, &depth)) {
    return 4;
  }
  GC gc = XCreateGC(x, pixmap, 0, nullptr);
  XSetForeground(x, gc, std::strtoul(colour, nullptr, 16));
  XFillRectangle(x, pixmap, gc, 0, 0, width, height);
  XFreeGC(x, gc);
  XSync(x, False);
  XCloseDisplay(x);
  return 0;
}
