#include "platform/posix/x11/x11_connection.h"

namespace {

// The connections whose errors are being caught, and the handler that was in
// place before the first of them began: Xlib has one handler per process,
// so ours goes in with the first catch and the displaced one comes back with
// the last. A catch inside another never takes our own handler for the
// displaced one, which would call itself for another connection's error.
constexpr int MaxCatching = 8;
X11Connection* Catching[MaxCatching] = {};
int CatchingCount = 0;
XErrorHandler Previous = nullptr;

int CatchError(::Display* display, XErrorEvent* event) {
  for (int i = 0; i < CatchingCount; ++i) {
    if (Catching[i]->Display() == display) {
      Catching[i]->NoteError();
      return 0;
    }
  }
  // Another connection's error is its owner's business.
  return Previous ? Previous(display, event) : 0;
}

bool StartCatching(X11Connection* connection) {
  if (CatchingCount == MaxCatching) return false;
  if (CatchingCount == 0) Previous = XSetErrorHandler(CatchError);
  Catching[CatchingCount++] = connection;
  return true;
}

void StopCatching(X11Connection* connection) {
  for (int i = 0; i < CatchingCount; ++i) {
    if (Catching[i] != connection) continue;
    for (int j = i + 1; j < CatchingCount; ++j) Catching[j - 1] = Catching[j];
    --CatchingCount;
    break;
  }
  if (CatchingCount == 0) {
    XSetErrorHandler(Previous);
    Previous = nullptr;
  }
}

}  // namespace

X11Connection::X11Connection() { display_ = XOpenDisplay(nullptr); }

X11Connection::~X11Connection() {
  if (!display_) return;
  // Closing sends what is left; errors of ours still arrive then.
  Catch();
  XSync(display_, False);
  XCloseDisplay(display_);
  if (catching_) StopCatching(this);
}

void X11Connection::Catch() {
  if (!display_) return;
  failed_ = false;
  if (!catching_) catching_ = StartCatching(this);
}

bool X11Connection::Sync() {
  if (!display_) return false;
  XSync(display_, False);
  const bool ok = !catching_ || !failed_;
  if (catching_) {
    StopCatching(this);
    catching_ = false;
  }
  return ok;
}
