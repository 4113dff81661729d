// The saver's full-screen toplevel on one output: a wl_surface with an EGL
// window surface (desktop OpenGL, a depth buffer) at the output's pixel size,
// and the state the compositor's configure and close events leave.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_SAVER_SURFACE_H
#define GOSSAMIRE_HOSTS_WAYLAND_SAVER_SURFACE_H

#include <wayland-client.h>

#include <string>

#include "hosts/wayland/egl_drawable.h"
#include "hosts/wayland/output_scale.h"
#include "hosts/wayland/wayland_session.h"

struct SaverSurface {
  WaylandSession* Session = nullptr;
  wl_surface* Surface = nullptr;
  xdg_surface* ShellSurface = nullptr;
  xdg_toplevel* Toplevel = nullptr;
  EglDisplay Egl;
  EglDrawable Gl;  // its FrameDue says when to draw
  int Width = 0;  // the size in use, in logical pixels
  int Height = 0;
  SurfaceScale Scaling;  // its Applied.Width x Height: the buffer, which the module draws at
  int PendingWidth = 0;  // from the latest toplevel configure; 0 = ours to choose
  int PendingHeight = 0;
  bool Configured = false;
  bool Resized = false;  // the size or the scale changed since the flag was cleared
  bool Closed = false;   // the compositor asked the toplevel to close
};

// Creates the toplevel full screen on output (null: the compositor's
// choice), waits for its first configure, and makes an OpenGL context current
// on it. Nothing is shown until the first buffer swap. fallbackWidth and
// fallbackHeight serve when the compositor leaves the size to us. On failure
// writes a reason, closes what it opened and returns false.
bool OpenSaverSurface(WaylandSession* session, wl_output* output, int fallbackWidth,
                      int fallbackHeight, SaverSurface* saver, std::string* error);

// Applies a change of size or scale to the EGL window.
void ApplySaverSize(SaverSurface* saver);

// Asks for a frame callback (which sets FrameDue) and swaps: the compositor
// then shows the frame drawn since the last swap.
bool PresentSaverFrame(SaverSurface* saver);

void CloseSaverSurface(SaverSurface* saver);

#endif
