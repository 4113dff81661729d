#include "hosts/win32/frame_pacer.h"

#include <cmath>

uint32_t MillisecondsToNextFrame(double sinceLastFrame) {
  // A clock that went backwards (or no reading) counts as a frame just begun.
  if (!(sinceLastFrame > 0.0)) sinceLastFrame = 0.0;
  const double left = ShortestFrameSeconds - sinceLastFrame;
  if (left <= 0.0) return 0;
  return static_cast<uint32_t>(std::ceil(left * 1000.0));
}
