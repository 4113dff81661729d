#include "platform/posix/x11/xscreensaver_grab.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/system/host_hooks.h"

namespace {

// A picture from a slow image folder may take a while; a helper that hangs
// must not keep the saver black for ever.
constexpr int GetImageSeconds = 20;
constexpr long PollMilliseconds = 20;
// How long the helper's group has after SIGTERM before SIGKILL.
constexpr int GraceTicks = 10;

void Nap() {
  timespec wait{0, PollMilliseconds * 1000 * 1000};
  nanosleep(&wait, nullptr);
}

// Whether the helper has ended, leaving it unreaped: while it is a zombie
// its process group id cannot be taken by another process.
bool Ended(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return true;  // nothing left to wait for
  }
  return info.si_pid == child;
}

// Ends whatever is left of the helper's process group (the helper itself
// or programs it started) and reaps the helper. Its exit status, or -1.
int EndGroup(pid_t child, bool stop) {
  if (stop) {
    kill(-child, SIGTERM);
    for (int tick = 0; tick < GraceTicks && !Ended(child); ++tick) Nap();
  }
  kill(-child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While SIGCHLD is ignored (or has SA_NOCLDWAIT), as a parent may leave it
// for the saver, the kernel reaps children itself: the helper's exit status
// would be lost and its process group id free for another. For the grab the
// default action holds; the caller's returns with Restore.
struct ChildReaping {
  struct sigaction Saved {};
  bool Changed = false;
};

void ReapOurselves(ChildReaping* reaping) {
  if (sigaction(SIGCHLD, nullptr, &reaping->Saved) != 0) return;
  const bool automatic =
      reaping->Saved.sa_handler == SIG_IGN || (reaping->Saved.sa_flags & SA_NOCLDWAIT) != 0;
  if (!automatic) return;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  reaping->Changed = sigaction(SIGCHLD, &fallback, nullptr) == 0;
}

void Restore(const ChildReaping& reaping) {
  if (reaping.Changed) sigaction(SIGCHLD, &reaping.Saved, nullptr);
}

bool SpawnAndWait(const char* display, ::Window window, Pixmap pixmap) {
  char windowId[32], pixmapId[32];
  std::snprintf(windowId, sizeof windowId, "0x%lx", static_cast<unsigned long>(window));
  std::snprintf(pixmapId, sizeof pixmapId, "0x%lx", static_cast<unsigned long>(pixmap));
  char name[] = "xscreensaver-getimage";
  char displayOption[] = "--display";
  char* arguments[] = {name, displayOption, const_cast<char*>(display), windowId, pixmapId,
                       nullptr};
  // A group of its own, so that everything it starts can be ended with it.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, XScreenSaverGetImagePath, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  for (int tick = 0; tick < GetImageSeconds * 1000 / PollMilliseconds; ++tick) {
    if (Ended(child)) return EndGroup(child, false) == 0;
    // The host is stopping: it must not wait for the picture.
    if (HostInterrupted()) break;
    Nap();
  }
  EndGroup(child, true);
  return false;
}

bool RunGetImage(const char* display, ::Window window, Pixmap pixmap) {
  ChildReaping reaping;
  ReapOurselves(&reaping);
  const bool drawn = SpawnAndWait(display, window, pixmap);
  Restore(reaping);
  return drawn;
}

bool HasProperty(::Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                        &type, &format, &count, &left, &data);
  if (data) XFree(data);
  return status == Success && type != 0;
}

}  // namespace

bool XScreenSaverDaemonRuns(::Display* display) {
  // The atom exists once any client has named it: without it, no daemon.
  const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
  if (version == 0) return false;
  bool found = false;
  for (int screen = 0; screen < ScreenCount(display) && !found; ++screen) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count)) {
      continue;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
      found = HasProperty(display, children[i], version);
    }
    if (children) XFree(children);
  }
  return found;
}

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
