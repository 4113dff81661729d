/*
 * Keeps a wall-clock deadline that moves on with each frame, and sleeps off whatever time is left
 * before it.
 */
#include "hosts/common/frame_cap.h"

#include <time.h>

#include "hosts/common/clocks.h"

double WallpaperFramePeriod(long delayMicroseconds, bool onBattery) {
  const double period = static_cast<double>(delayMicroseconds < 0 ? 0 : delayMicroseconds) / 1e6;
  return onBattery ? 2.0 * period : period;
}

void RestartFrameCap(FrameCap* cap, double now) { cap->Next = now; }

void AdvanceFrameCap(FrameCap* cap, double frameStart) {
  // With Next at 10.00 and a period of 0.03, a frame started at 10.01 sets 10.03; one started at
  // 10.05 is late and sets 10.05.
  cap->Next = cap->Next + cap->Period < frameStart ? frameStart : cap->Next + cap->Period;
}

void WaitForNextFrame(FrameCap* cap, double frameStart) {
  AdvanceFrameCap(cap, frameStart);
  if (cap->Period <= 0.0) return;
  const double left = cap->Next - WallClockSeconds();
  if (left <= 0.0) return;
  // Whole seconds and the remainder are split because nanosleep rejects a nanosecond field of 1e9
  // or more.
  timespec wait{static_cast<time_t>(left),
                static_cast<long>((left - static_cast<double>(static_cast<time_t>(left))) * 1e9)};
  nanosleep(&wait, nullptr);
}
