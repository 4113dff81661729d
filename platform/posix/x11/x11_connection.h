// A short-lived connection to the X display named by DISPLAY, whose requests'
// X errors are caught instead of ending the process.
#ifndef GOSSAMIRE_PLATFORM_POSIX_X11_X11_CONNECTION_H
#define GOSSAMIRE_PLATFORM_POSIX_X11_X11_CONNECTION_H

#include <X11/Xlib.h>

class X11Connection {
 public:
  // Opens the display; Display() is null when there is none.
  X11Connection();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  ::Display* Display() const { return display_; }
  // Xlib's error handler is process-wide and the host has its own, so ours
  // is in place only around our requests: Catch before them, Sync after.
  // Catch installs our handler and forgets earlier failures.
  void Catch();
  // Waits for the server to handle every request sent so far and puts the
  // previous handler back; false when any of them failed since Catch.
  // Connections may catch at the same time; each sees only its own errors.
  bool Sync();
  // For the error handler: a request of this connection failed.
  void NoteError() { failed_ = true; }

 private:
  ::Display* display_ = nullptr;
  bool catching_ = false;
  bool failed_ = false;
};

#endif
