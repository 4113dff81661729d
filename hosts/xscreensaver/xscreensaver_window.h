// Where the XScreenSaver mode draws: the window XScreenSaver (or the user)
// names, the root window, or a window of its own; with a GLX context made
// for that window's visual.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_WINDOW_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_WINDOW_H

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include "hosts/xscreensaver/xscreensaver_options.h"

struct HackSurface {
  Display* Connection = nullptr;
  Window Handle = 0;
  bool Owned = false;  // a window of our own, destroyed at the end
  Colormap Colours = 0;
  GLXContext Context = nullptr;
  bool DoubleBuffered = true;
  Atom DeleteWindow = 0;
  int Width = 0;
  int Height = 0;
};

// Opens the display and the target, makes the context current. On failure
// writes the reason and returns false with nothing left open.
bool OpenHackSurface(const HackOptions& options, HackSurface* surface, std::string* reason);

// Handles pending events. False when the user closed a window of our own
// (Escape, q or the window manager's close) or the window was destroyed;
// resized when the size changed.
bool PumpHackEvents(HackSurface* surface, bool* resized);

// Shows the frame drawn: a buffer swap, or a flush on a single-buffered visual.
void PresentHackFrame(const HackSurface& surface);

void CloseHackSurface(HackSurface* surface);

#endif
