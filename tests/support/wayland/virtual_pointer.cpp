// The tests' mouse on a Wayland compositor: a virtual pointer that makes one
// gesture and goes.
//   wayland_pointer move DX DY   relative motion in steps of a few pixels, as
//                                a hand moves a mouse (after a 1-pixel nudge
//                                that puts the cursor's focus where it is)
//   wayland_pointer click        left button press and release
//   wayland_pointer scroll       one step of the vertical wheel
// Exit status 0 when the compositor took the requests, 1 otherwise.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* Manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

// Sends the requests and waits until the compositor has handled them, then a
// little longer so that it passes the events on before the device goes.
void Settle(wl_display* display) {
  wl_display_roundtrip(display);
  usleep(200 * 1000);
}

void Move(wl_display* display, zwlr_virtual_pointer_v1* pointer, double dx, double dy) {
  zwlr_virtual_pointer_v1_motion(pointer, 0, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
  usleep(20 * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string gesture = argc > 1 ? argv[1] : "";
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (!Manager) {
    fprintf(stderr, "wayland_pointer: no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(Manager, nullptr);
  Settle(display);
  // A new device's first motion only gives the surface under the cursor its
  // focus; the gesture comes after.
  Move(display, pointer, 1, 0);
  if (gesture == "move" && argc == 4) {
    const double dx = atof(argv[2]), dy = atof(argv[3]);
    const int steps = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy)) / 4.0) + 1;
    for (int i = 0; i < steps; ++i) Move(display, pointer, dx / steps, dy / steps);
  } else if (gesture == "click") {
    zwlr_virtual_pointer_v1_button(pointer, 0, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, 1, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    Settle(display);
  } else if (gesture == "scroll") {
    zwlr_virtual_pointer_v1_axis(pointer, 0, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                 wl_fixed_from_int(10));
    zwlr_virtual_pointer_v1_frame(pointer);
    Settle(display);
  } else {
    fprintf(stderr, "usage: wayland_pointer move DX DY | click | scroll\n");
    return 2;
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  const bool ok = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return ok ? 0 : 1;
}
