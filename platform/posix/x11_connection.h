// A short-lived connection to the X display named by DISPLAY, with X errors
// caught instead of ending the process.
#ifndef GOSSAMIRE_PLATFORM_POSIX_X11_CONNECTION_H
#define GOSSAMIRE_PLATFORM_POSIX_X11_CONNECTION_H

#include <X11/Xlib.h>

class X11Connection {
 public:
  // Opens the display; Display() is null when there is none.
  X11Connection();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  ::Display* Display() const { return display_; }
  // Waits for the server to handle every request sent so far; false when any
  // of them failed since the connection opened.
  bool Sync();

 private:
  ::Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
};

#endif
