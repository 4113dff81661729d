// The host's saver window on the X display: where it is, moving it, and
// having the desktop repaint.
#include <X11/Xlib.h>

#include "platform/platform.h"
#include "platform/posix/system/host_hooks.h"
#include "platform/posix/x11/x11_connection.h"
#include "platform/posix/x11/xscreensaver_env.h"

bool PlatformGetWindowRect(uintptr_t window, int32_t* left, int32_t* top, int32_t* right,
                           int32_t* bottom) {
  if (window == 0) return false;
  X11Connection x;
  if (!x.Display()) return false;
  XWindowAttributes attributes;
  x.Catch();
  if (!XGetWindowAttributes(x.Display(), window, &attributes) || !x.Sync()) return false;
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  x.Catch();
  if (!XTranslateCoordinates(x.Display(), window, attributes.root, 0, 0, &rootX, &rootY,
                             &child) ||
      !x.Sync()) {
    return false;
  }
  *left = rootX;
  *top = rootY;
  *right = rootX + attributes.width;
  *bottom = rootY + attributes.height;
  return true;
}

bool PlatformMoveWindow(uintptr_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool repaint) {
  // The X server exposes whatever a move uncovers, so repaint needs no request.
  (void)repaint;
  if (window == 0 || !HostMayMoveWindow(window)) return false;
  // XScreenSaver's window stays where the daemon put it: moving it would
  // uncover the desktop, and the grab comes from the daemon's snapshot.
  unsigned long saver = 0;
  if (XScreenSaverWindow(&saver) && saver == window) return false;
  X11Connection connection;
  if (!connection.Display()) return false;
  connection.Catch();
  if (width > 0 && height > 0) {
    XMoveResizeWindow(connection.Display(), window, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
  } else {
    XMoveWindow(connection.Display(), window, x, y);
  }
  return connection.Sync();
}

void PlatformRepaintDesktop() {
  unsigned long saver = 0;
  if (XScreenSaverWindow(&saver)) return;
  X11Connection x;
  if (!x.Display()) return;
  x.Catch();
  // Clearing the whole root window with exposures has the desktop redraw.
  XClearArea(x.Display(), DefaultRootWindow(x.Display()), 0, 0, 0, 0, True);
  x.Sync();
}
