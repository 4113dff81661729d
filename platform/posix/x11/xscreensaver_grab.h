// The desktop as XScreenSaver saw it before it blanked the screen. Under
// XScreenSaver the saver's window covers the screen and belongs to the
// daemon, so the root window shows the saver itself; xscreensaver-getimage
// paints the daemon's own snapshot (or whatever picture the user's image
// settings choose) onto a pixmap instead.
#ifndef GOSSAMIRE_PLATFORM_POSIX_X11_XSCREENSAVER_GRAB_H
#define GOSSAMIRE_PLATFORM_POSIX_X11_XSCREENSAVER_GRAB_H

#include <X11/Xlib.h>

// Whether XScreenSaver's daemon runs on the display: a top-level window of
// some screen carries _SCREENSAVER_VERSION, as xscreensaver-command finds
// it. Other savers (MATE's) also name their window in XSCREENSAVER_WINDOW,
// but without the daemon's snapshot xscreensaver-getimage paints a test
// card. Windows that go while they are looked at are skipped; the caller
// catches their errors.
bool XScreenSaverDaemonRuns(::Display* display);

// The picture xscreensaver-getimage gives for the window, at the window's
// size; null when it cannot be had. The caller destroys the image.
XImage* GrabForXScreenSaver(::Display* display, ::Window window);

// The full path of xscreensaver-getimage (getimage_path.cpp).
extern const char XScreenSaverGetImagePath[];

#endif
