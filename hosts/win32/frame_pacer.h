// Frames at most 60 a second: how long to wait before the next one. A driver
// that syncs to the display already makes each swap wait, and then nothing
// is left to wait here.
#ifndef GOSSAMIRE_HOSTS_WIN32_FRAME_PACER_H
#define GOSSAMIRE_HOSTS_WIN32_FRAME_PACER_H

#include <cstdint>

constexpr double ShortestFrameSeconds = 1.0 / 60.0;

// Whole milliseconds to sleep when the last frame began sinceLastFrame
// seconds ago, rounded up so that no frame starts early.
uint32_t MillisecondsToNextFrame(double sinceLastFrame);

#endif
