// A connection to the Wayland compositor with the globals the saver needs:
// compositor, xdg-shell or the layer shell, the seat, every output (with
// its name and pixels, kept up to date as outputs come and go) and what a
// fractional scale needs.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_SESSION_H
#define GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_SESSION_H

#include <wayland-client.h>

#include <string>
#include <vector>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "hosts/wayland/output_scale.h"
#include "xdg-shell-client-protocol.h"

struct WaylandOutput {
  wl_output* Handle = nullptr;
  std::string Name;  // empty when the compositor gives none (wl_output before version 4)
  uint32_t Global = 0;   // the registry's name for it
  unsigned Descriptions = 0;  // done events so far: after the first, Name holds
  bool Gone = false;       // the compositor removed it
  OutputPixels Pixels;
};

// The shell whose surfaces the run shows: the session requires it.
enum class WaylandShell { Xdg, Layer };

struct WaylandSession {
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  xdg_wm_base* Shell = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  wl_seat* Seat = nullptr;
  uint32_t SeatVersion = 0;
  ScaleGlobals Scaling;
  std::vector<WaylandOutput*> Outputs;  // in the compositor's order; new ones appended
};

// Connects to WAYLAND_DISPLAY (or the connection handed over in
// WAYLAND_SOCKET) and lists the globals and the outputs' names. On failure
// (a stop signal or a missing shell included) writes a one-line reason and
// returns false (nothing left open).
bool OpenWaylandSession(WaylandSession* session, std::string* error,
                        WaylandShell shell = WaylandShell::Xdg);
void CloseWaylandSession(WaylandSession* session);

// What the session knows of output's pixels; null for an output it does not
// list.
const OutputPixels* PixelsOfOutput(const WaylandSession& session, wl_output* output);

// Releases an output and takes it off the session's list.
void ForgetWaylandOutput(WaylandSession* session, WaylandOutput* output);

// Waits up to timeoutMs for events and dispatches them; false when the
// connection broke. A signal cuts the wait short.
bool DispatchWaylandFor(wl_display* display, int timeoutMs);

// Dispatches until *done is true; false when the connection broke or a stop
// signal came first: a compositor that never answers must not hold SIGTERM.
bool DispatchWaylandUntil(wl_display* display, const bool* done);

#endif
