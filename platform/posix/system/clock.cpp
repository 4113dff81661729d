// The monotonic clock, and sleeping that a stop signal cuts short.
#include "platform/platform.h"

#include <errno.h>
#include <time.h>

#include "platform/posix/system/host_hooks.h"

uint32_t PlatformMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void PlatformSleep(uint32_t milliseconds) {
  // In short slices, so that a stop signal ends the wait within one.
  constexpr uint32_t Slice = 20;
  while (milliseconds > 0 && !HostInterrupted()) {
    const uint32_t now = milliseconds < Slice ? milliseconds : Slice;
    timespec left{0, static_cast<long>(now) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !HostInterrupted()) {
    }
    milliseconds -= now;
  }
}
