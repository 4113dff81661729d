// The window the saver draws in, with its OpenGL context: full screen over
// every monitor (topmost popup, no cursor, ended by the user's input or
// another program's activation), or a preview child filling a parent window.
#ifndef GOSSAMIRE_HOSTS_WIN32_SAVER_WINDOW_H
#define GOSSAMIRE_HOSTS_WIN32_SAVER_WINDOW_H

#include <windows.h>

struct SaverWindow {
  HWND Handle = nullptr;
  HWND Parent = nullptr;  // the preview's parent; none full screen
  HDC DC = nullptr;
  HGLRC Context = nullptr;
  bool FullScreen = false;
  bool Ending = false;      // the user's input asked to end; the window closes
  bool SteppedAside = false;  // hidden for a window of its own, such as a message box
  bool HaveCursor = false;  // FirstCursor holds where the cursor was first seen
  POINT FirstCursor = {0, 0};
  int Width = 0;
  int Height = 0;
  bool Resized = false;  // Width or Height changed since the module was told
};

// Creates the window (full screen when parent is null, else a child filling
// parent's client area) with a double-buffered RGBA context with depth, and
// makes the context current. On failure shows why and returns false.
bool OpenSaverWindow(SaverWindow& window, HINSTANCE instance, HWND parent);

// Releases the context and destroys the window if it still exists.
void CloseSaverWindow(SaverWindow& window);

#endif
