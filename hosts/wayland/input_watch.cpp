/*
 * Watches a Wayland seat and records the first user action that should end the saver. WatchInput
 * listens on the seat; its capability events create the pointer, keyboard and touch objects, whose
 * listeners all share the one InputWatch passed as their data. Nothing is stopped here: the
 * handlers only set Ended, which the owner has to check after dispatching events.
 */
#include "hosts/wayland/input_watch.h"

#include <unistd.h>

#include <cmath>

namespace {

InputWatch* Of(void* data) { return static_cast<InputWatch*>(data); }

// The first reason stays, so a key press followed by a click still reads "key". Only the pointer
// is stored, so why must outlive the watch; the callers pass string literals.
void End(void* data, const char* why) {
  if (!Of(data)->Ended) Of(data)->Ended = why;
}

// Each entry sets a new starting point, so the pointer's appearance on the surface does not itself
// count as motion. A null cursor surface hides the cursor, and the request is valid only with the
// serial of this enter event.
void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t x,
                  wl_fixed_t y) {
  InputWatch* w = Of(data);
  w->PointerInside = true;
  w->StartX = wl_fixed_to_double(x);
  w->StartY = wl_fixed_to_double(y);
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  Of(data)->PointerInside = false;
}
void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  InputWatch* w = Of(data);
  if (!w->PointerInside) return;
  // Measured from the entry point on each axis, not summed over events. Entering at x = 100, a
  // move to 108 is still within the slack and 108.5 ends the saver; 8 pixels on both axes at once
  // does not.
  if (std::fabs(wl_fixed_to_double(x) - w->StartX) > PointerSlackPixels ||
      std::fabs(wl_fixed_to_double(y) - w->StartY) > PointerSlackPixels) {
    End(data, "pointer motion");
  }
}
void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  // Releases are ignored, so letting go of a button that was already down does not end the saver.
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) End(data, "button");
}
void PointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { End(data, "scroll"); }
// The empty handlers are needed: libwayland aborts when an event arrives whose listener entry is
// null.
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener PointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};

// The descriptor belongs to the receiver, so each keymap event would leak one if it were not
// closed, even though the keymap is not used.
void KeyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) End(data, "key");
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener KeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                               KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

void TouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t,
               wl_fixed_t) {
  End(data, "touch");
}
void TouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void TouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchFrame(void*, wl_touch*) {}
void TouchCancel(void*, wl_touch*) {}
void TouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}
const wl_touch_listener TouchListener = {TouchDown,   TouchUp,    TouchMotion,     TouchFrame,
                                         TouchCancel, TouchShape, TouchOrientation};

// Nulling the pointers makes a second call harmless. PointerInside is reset because a destroyed
// pointer delivers no leave event.
void Release(InputWatch* w) {
  if (w->Pointer) wl_pointer_destroy(w->Pointer);
  if (w->Keyboard) wl_keyboard_destroy(w->Keyboard);
  if (w->Touch) wl_touch_destroy(w->Touch);
  w->Pointer = nullptr;
  w->Keyboard = nullptr;
  w->Touch = nullptr;
  w->PointerInside = false;
}

// Devices come and go (a virtual keyboard, a plugged mouse): take the seat's
// devices anew at every change.
void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
  InputWatch* w = Of(data);
  Release(w);
  // caps is the full set of what the seat has now, not a change to it, so a device kind missing
  // from it simply stays released.
  if (caps & WL_SEAT_CAPABILITY_POINTER) {
    w->Pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(w->Pointer, &PointerListener, w);
  }
  if (caps & WL_SEAT_CAPABILITY_KEYBOARD) {
    w->Keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(w->Keyboard, &KeyboardListener, w);
  }
  if (caps & WL_SEAT_CAPABILITY_TOUCH) {
    w->Touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(w->Touch, &TouchListener, w);
  }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener = {Capabilities, SeatName};

}  // namespace

void WatchInput(wl_seat* seat, InputWatch* watch) {
  watch->Seat = seat;
  if (seat) wl_seat_add_listener(seat, &SeatListener, watch);
}

// Ended is left as it was, so the reason can still be read afterwards.
void StopWatchingInput(InputWatch* watch) { Release(watch); }
