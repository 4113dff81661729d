// The host as an XScreenSaver display mode ("hack"): the command line the
// daemon, xscreensaver-settings and the GL hacks' users give it.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_OPTIONS_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_OPTIONS_H

#include <string>

#include "hosts/common/frame_cap.h"
#include "hosts/common/settings_overlay.h"

enum class HackTarget { OwnWindow, Root, GivenWindow };

struct HackOptions {
  bool Help = false;
  HackTarget Target = HackTarget::OwnWindow;
  unsigned long WindowId = 0;  // GivenWindow: the window to draw on
  long DelayMicroseconds = 0;  // the least time from one frame's start to the next's
  bool ShowFps = false;
  int Width = 0;  // own window's size
  int Height = 0;
  std::string Display;     // empty: DISPLAY
  std::string ModulePath;  // empty: libgossamire.so beside the executable
  SettingsOverlay Overlay;
};

// 30 ms: about 33 frames a second, in the range of XScreenSaver's GL hacks.
constexpr long DefaultHackDelayMicroseconds = DefaultFrameDelayMicroseconds;
constexpr int DefaultHackWidth = 1024;
constexpr int DefaultHackHeight = 768;

// True when the command line asks for the XScreenSaver conventions: an
// option only a hack takes (any single-dash option but -h, or one of the
// hack's own names with two dashes), or no options at all while
// XSCREENSAVER_WINDOW names a window (xsWindowVariable, null when unset).
bool IsHackCommandLine(int argc, const char* const* argv, const char* xsWindowVariable);

// Parses argv[1..argc): every option with one dash or two. xsWindowVariable
// is XSCREENSAVER_WINDOW (null when unset): with --root, or with no target
// named, the window to draw on. On an invalid command line writes a one-line
// reason into error and returns false.
bool ParseHackOptions(int argc, const char* const* argv, const char* xsWindowVariable,
                      HackOptions* options, std::string* error);

// The --help text in this mode.
const char* HackUsage();

#endif
