/*
 * Connects to the Wayland display, binds the globals the saver uses and keeps the list of outputs
 * current through listener callbacks. OpenWaylandSession hands the session's own address to the
 * registry listener, so the session must not move until it is closed. The callbacks run inside
 * event dispatch, which here means the waits in DispatchWaylandFor and DispatchWaylandUntil. An
 * output the compositor removes is only marked; its memory lasts until ForgetWaylandOutput or
 * CloseWaylandSession.
 */
#include "hosts/wayland/wayland_session.h"

#include <poll.h>

#include <cstring>

#include "hosts/common/quit_request.h"

namespace {

// How often a wait for the compositor looks for a stop signal.
constexpr int StopCheckMs = 50;

WaylandOutput* Of(void* data) { return static_cast<WaylandOutput*>(data); }

void OutputGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
  Of(data)->Pixels.Transform = transform;
}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // An output may list several modes; only the one in use gives the size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  Of(data)->Pixels.ModeWidth = width;
  Of(data)->Pixels.ModeHeight = height;
}
// The compositor ends a batch of output events with done, so a higher count means the fields
// belong together. Version 1 of wl_output has no done, and the count stays 0.
void OutputDone(void* data, wl_output*) { ++Of(data)->Descriptions; }
void OutputScale(void* data, wl_output*, int32_t factor) { Of(data)->Pixels.Scale = factor; }
void OutputName(void* data, wl_output*, const char* name) {
  // Copied into the string, because the event's argument does not outlive the callback.
  Of(data)->Name = name;
}
// Empty but needed: libwayland aborts the process when an event arrives for a null listener slot.
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener OutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                           OutputScale,    OutputName, OutputDescription};

void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener ShellListener = {Ping};

// Binding above the advertised version is a protocol error. With a cap of 4, an offer of 6 binds 4
// and an offer of 3 binds 3.
uint32_t Lower(uint32_t a, uint32_t b) { return a < b ? a : b; }

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
  auto* s = static_cast<WaylandSession*>(data);
  if (strcmp(interface, wl_compositor_interface.name) == 0) {
    s->Compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, Lower(version, 4)));
  } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
    s->Shell =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(s->Shell, &ShellListener, nullptr);
  } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    s->LayerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && !s->Seat) {
    // Version 5 at most: the input listeners handle every event up to it.
    s->SeatVersion = Lower(version, 5);
    s->Seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, s->SeatVersion));
  } else if (strcmp(interface, wl_output_interface.name) == 0) {
    // Allocated on its own because its listener keeps this pointer: growing Outputs must not move
    // it.
    auto* output = new WaylandOutput;
    // Version 4 brings the output's name, which the screen grab goes by.
    output->Handle = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, Lower(version, 4)));
    output->Global = name;
    wl_output_add_listener(output->Handle, &OutputListener, output);
    s->Outputs.push_back(output);
  } else {
    BindScaleGlobal(&s->Scaling, registry, name, interface);
  }
}
void GlobalRemove(void* data, wl_registry*, uint32_t name) {
  for (WaylandOutput* output : static_cast<WaylandSession*>(data)->Outputs) {
    // Only a mark, so pointers to the output and its handle stay valid until ForgetWaylandOutput.
    if (output->Global == name) output->Gone = true;
  }
}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

void SyncDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  *static_cast<bool*>(data) = true;
}
const wl_callback_listener SyncListener = {SyncDone};

// wl_display_roundtrip that a stop signal ends.
bool Roundtrip(wl_display* display) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &SyncListener, &done);
  if (DispatchWaylandUntil(display, &done)) return true;
  // SyncDone destroys the callback when it fires, and dispatch can still fail after that, so done
  // decides who frees it. An unfired callback must go now: it points at the local done.
  if (!done) wl_callback_destroy(callback);
  return false;
}

}  // namespace

bool DispatchWaylandFor(wl_display* display, int timeoutMs) {
  // prepare_read refuses while events are queued; they are dispatched first, or poll could sleep
  // on work already here. Once it succeeds, it must be paired with read_events or cancel_read.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  if (wl_display_flush(display) < 0) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fd{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) > 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    // A timeout and a poll interrupted by a signal both land here, and neither counts as a broken
    // connection.
    wl_display_cancel_read(display);
  }
  // read_events only queues what arrived; the callbacks run here.
  return wl_display_dispatch_pending(display) >= 0;
}

bool DispatchWaylandUntil(wl_display* display, const bool* done) {
  while (!*done) {
    // A signal that lands just before poll begins does not interrupt it, so the wait runs in
    // slices with the stop request checked between them.
    if (QuitRequested() || !DispatchWaylandFor(display, StopCheckMs)) return false;
  }
  return true;
}

bool OpenWaylandSession(WaylandSession* s, std::string* error, WaylandShell shell) {
  s->Display = wl_display_connect(nullptr);
  if (!s->Display) {
    *error = "cannot connect to the Wayland compositor (is WAYLAND_DISPLAY right?)";
    return false;
  }
  s->Registry = wl_display_get_registry(s->Display);
  wl_registry_add_listener(s->Registry, &RegistryListener, s);
  // The first round trip lists the globals, the second their first events.
  if (!Roundtrip(s->Display) || !Roundtrip(s->Display)) {
    *error = QuitRequested() ? "stopped before the compositor answered"
                             : "the Wayland connection broke";
  } else if (!s->Compositor || (shell == WaylandShell::Xdg && !s->Shell)) {
    *error = "the compositor offers no xdg-shell (xdg_wm_base)";
  } else if (shell == WaylandShell::Layer && !s->LayerShell) {
    *error = "the compositor offers no layer shell (zwlr_layer_shell_v1)";
  } else {
    // Only the requested shell is certain here: the other shell and Seat may be null, and Outputs
    // may be empty.
    return true;
  }
  CloseWaylandSession(s);
  return false;
}

// Copes with a half-opened session, as each optional global is tested. Proxies go before the
// disconnect that frees their connection; the final reset makes a second call return at once.
void CloseWaylandSession(WaylandSession* s) {
  if (!s->Display) return;
  for (WaylandOutput* output : s->Outputs) {
    wl_output_destroy(output->Handle);
    delete output;
  }
  if (s->Seat) wl_seat_destroy(s->Seat);
  ReleaseScaleGlobals(&s->Scaling);
  if (s->Shell) xdg_wm_base_destroy(s->Shell);
  if (s->LayerShell) zwlr_layer_shell_v1_destroy(s->LayerShell);
  if (s->Compositor) wl_compositor_destroy(s->Compositor);
  if (s->Registry) wl_registry_destroy(s->Registry);
  wl_display_disconnect(s->Display);
  *s = WaylandSession{};
}

const OutputPixels* PixelsOfOutput(const WaylandSession& session, wl_output* output) {
  for (const WaylandOutput* o : session.Outputs) {
    // Points into the output itself, so it is valid only until that output is released.
    if (o->Handle == output) return &o->Pixels;
  }
  return nullptr;
}

void ForgetWaylandOutput(WaylandSession* s, WaylandOutput* output) {
  for (size_t i = 0; i < s->Outputs.size(); ++i) {
    if (s->Outputs[i] != output) continue;
    wl_output_destroy(output->Handle);
    delete output;
    // Later outputs move down one index, which matters to a caller that is looping over the list.
    s->Outputs.erase(s->Outputs.begin() + static_cast<long>(i));
    return;
  }
}
