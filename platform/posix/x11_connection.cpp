#include "platform/posix/x11_connection.h"

namespace {

// The connection whose errors are being caught, and the handler it displaced.
// Every catch begins and ends within one call of the module.
::Display* Catching = nullptr;
XErrorHandler Previous = nullptr;
bool Failed = false;

int CatchError(::Display* display, XErrorEvent* event) {
  // Another connection's error is its owner's business.
  if (display != Catching) return Previous ? Previous(display, event) : 0;
  Failed = true;
  return 0;
}

}  // namespace

X11Connection::X11Connection() { display_ = XOpenDisplay(nullptr); }

X11Connection::~X11Connection() {
  if (!display_) return;
  // Closing sends what is left; errors of ours still arrive then.
  Catch();
  XSync(display_, False);
  XCloseDisplay(display_);
  XSetErrorHandler(Previous);
  Catching = nullptr;
}

void X11Connection::Catch() {
  if (!display_ || catching_) return;
  Catching = display_;
  Failed = false;
  Previous = XSetErrorHandler(CatchError);
  catching_ = true;
}

bool X11Connection::Sync() {
  if (!display_) return false;
  XSync(display_, False);
  const bool ok = !catching_ || !Failed;
  if (catching_) {
    XSetErrorHandler(Previous);
    Catching = nullptr;
    catching_ = false;
  }
  return ok;
}
