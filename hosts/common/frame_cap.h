// Paces a window's frames: each starts no sooner than a period after the one
// before. A late frame (or a stop and continue) starts the next period afresh
// rather than racing to catch up.
#ifndef GOSSAMIRE_HOSTS_COMMON_FRAME_CAP_H
#define GOSSAMIRE_HOSTS_COMMON_FRAME_CAP_H

// The least time from one frame's start to the next by default: about 33
// frames a second, as GL display modes draw.
constexpr long DefaultFrameDelayMicroseconds = 30000;

// A live wallpaper's default: at most 20 frames a second.
constexpr long DefaultWallpaperDelayMicroseconds = 50000;

// The least time in seconds from one wallpaper frame's start to the next:
// the delay asked for, doubled on battery (half the frames).
double WallpaperFramePeriod(long delayMicroseconds, bool onBattery);

struct FrameCap {
  double Period = 0.0;  // seconds; 0 draws as fast as the driver allows
  double Next = 0.0;    // wall clock at which the next frame may start
};

// Starts the count afresh at wall clock 'now' (after set-up, say).
void RestartFrameCap(FrameCap* cap, double now);

// Sets when the next frame may start, given the wall clock at which the
// frame just drawn started, without waiting (a loop that polls waits).
void AdvanceFrameCap(FrameCap* cap, double frameStart);

// Sleeps until the next frame may start, given the wall clock at which the
// frame just drawn started. A signal cuts the sleep short.
void WaitForNextFrame(FrameCap* cap, double frameStart);

#endif
