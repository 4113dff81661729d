#include "platform/posix/x11_connection.h"

namespace {

// Xlib's handler is process-wide; ours is in place only while a connection
// of ours is open, and every connection lives within one call.
bool Failed = false;

int CatchError(::Display*, XErrorEvent*) {
  Failed = true;
  return 0;
}

}  // namespace

X11Connection::X11Connection() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  Failed = false;
  previous_ = XSetErrorHandler(CatchError);
}

X11Connection::~X11Connection() {
  if (!display_) return;
  XSync(display_, False);
  XCloseDisplay(display_);
  XSetErrorHandler(previous_);
}

bool X11Connection::Sync() {
  if (!display_) return false;
  XSync(display_, False);
  return !Failed;
}
