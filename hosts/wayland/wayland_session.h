// A connection to the Wayland compositor with the globals the saver needs:
// compositor, xdg-shell, the seat, every output (with its name and pixels)
// and what a fractional scale needs.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_SESSION_H
#define GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_SESSION_H

#include <wayland-client.h>

#include <string>
#include <vector>

#include "hosts/wayland/output_scale.h"
#include "xdg-shell-client-protocol.h"

struct WaylandOutput {
  wl_output* Handle = nullptr;
  std::string Name;  // empty when the compositor gives none (wl_output before version 4)
  OutputPixels Pixels;
};

struct WaylandSession {
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  xdg_wm_base* Shell = nullptr;
  wl_seat* Seat = nullptr;
  uint32_t SeatVersion = 0;
  ScaleGlobals Scaling;
  std::vector<WaylandOutput*> Outputs;  // in the compositor's order
};

// Connects to WAYLAND_DISPLAY and lists the globals and the outputs' names.
// On failure (a stop signal included) writes a one-line reason and returns
// false (nothing left open).
bool OpenWaylandSession(WaylandSession* session, std::string* error);
void CloseWaylandSession(WaylandSession* session);

// Waits up to timeoutMs for events and dispatches them; false when the
// connection broke. A signal cuts the wait short.
bool DispatchWaylandFor(wl_display* display, int timeoutMs);

// Dispatches until *done is true; false when the connection broke or a stop
// signal came first: a compositor that never answers must not hold SIGTERM.
bool DispatchWaylandUntil(wl_display* display, const bool* done);

#endif
