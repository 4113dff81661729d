// The user's input on the saver's seat, which ends the saver: any key, any
// button or scroll, the pointer moved more than a few pixels from where it
// entered, any touch. The pointer is hidden over the saver.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_INPUT_WATCH_H
#define GOSSAMIRE_HOSTS_WAYLAND_INPUT_WATCH_H

#include <wayland-client.h>

// How far (in surface pixels, either axis) the pointer may drift before the
// saver ends: a desk's tremor, or the compositor placing the cursor anew,
// must not end it.
constexpr double PointerSlackPixels = 8.0;

struct InputWatch {
  wl_seat* Seat = nullptr;
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  wl_touch* Touch = nullptr;
  bool PointerInside = false;
  double StartX = 0.0, StartY = 0.0;
  const char* Ended = nullptr;  // what ended the saver ("key", "button", ...), or null
};

// Listens on the seat (which may be null: then nothing ends the saver but
// the other ways). The watch must stay where it is while it listens.
void WatchInput(wl_seat* seat, InputWatch* watch);
void StopWatchingInput(InputWatch* watch);

#endif
