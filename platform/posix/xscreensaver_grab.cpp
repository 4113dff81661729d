#include "platform/posix/xscreensaver_grab.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// XScreenSaver puts its helpers on the PATH of the modes it starts; a mode
// started by hand finds them where Debian installs them.
const char FallbackGetImage[] = "/usr/libexec/xscreensaver/xscreensaver-getimage";

// A picture from a slow image folder may take a while; a helper that hangs
// must not keep the saver black for ever.
constexpr int GetImageSeconds = 20;

bool RunGetImage(const char* display, ::Window window, Pixmap pixmap) {
  char windowId[32], pixmapId[32];
  std::snprintf(windowId, sizeof windowId, "0x%lx", static_cast<unsigned long>(window));
  std::snprintf(pixmapId, sizeof pixmapId, "0x%lx", static_cast<unsigned long>(pixmap));
  char name[] = "xscreensaver-getimage";
  char displayOption[] = "--display";
  char* arguments[] = {name, displayOption, const_cast<char*>(display), windowId, pixmapId,
                       nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, name, nullptr, nullptr, arguments, environ) != 0 &&
      posix_spawn(&child, FallbackGetImage, nullptr, nullptr, arguments, environ) != 0) {
    return false;
  }
  int status = 0;
  for (int tick = 0; tick < GetImageSeconds * 20; ++tick) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    timespec wait{0, 50 * 1000 * 1000};
    nanosleep(&wait, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

}  // namespace

XImage* GrabForXScreenSaver(::Display* display, ::Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 1 ||
      attributes.height < 1) {
    return nullptr;
  }
  const Pixmap pixmap =
      XCreatePixmap(display, window, static_cast<unsigned>(attributes.width),
                    static_cast<unsigned>(attributes.height),
                    static_cast<unsigned>(attributes.depth));
  // The helper draws on the pixmap through its own connection: the pixmap
  // must exist on the server before it starts.
  XSync(display, False);
  XImage* image = nullptr;
  if (RunGetImage(DisplayString(display), window, pixmap)) {
    image = XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  }
  if (image && !image->red_mask && attributes.visual) {
    // A pixmap has no visual: its pixels are the window's.
    image->red_mask = attributes.visual->red_mask;
    image->green_mask = attributes.visual->green_mask;
    image->blue_mask = attributes.visual->blue_mask;
  }
  XFreePixmap(display, pixmap);
  XSync(display, False);
  return image;
}
