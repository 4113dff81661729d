// The frame rate drawn in the corner of the picture, as XScreenSaver's hacks
// show it with --fps: frames a second over the last second, and the CPU the
// module spent per frame.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_FPS_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_FPS_H

#include <X11/Xlib.h>

struct FpsOverlay {
  unsigned ListBase = 0;  // display lists of the font's glyphs; 0: no font
  int LineHeight = 0;
  int CharWidth = 0;
  double PeriodStart = 0.0;
  int PeriodFrames = 0;
  double PeriodCpuMs = 0.0;
  char Text[2][48] = {{0}, {0}};
};

// Makes the glyphs from the X font "fixed" with the current context. False
// when the font cannot be had (the overlay then draws nothing).
bool InitFpsOverlay(Display* display, FpsOverlay* overlay);

// Counts the frame (its CPU milliseconds) and draws the text over it in the
// lower left corner, leaving the module's GL state as it was.
void DrawFpsOverlay(FpsOverlay* overlay, int width, int height, double now, double cpuMs);

void EndFpsOverlay(FpsOverlay* overlay);

#endif
