// The host's command line: what to run, in which mode, with which sizes.
#ifndef GOSSAMIRE_HOSTS_COMMON_OPTIONS_H
#define GOSSAMIRE_HOSTS_COMMON_OPTIONS_H

#include <string>

#include "hosts/common/settings_overlay.h"

enum class HostAction { Run, Help, Settings, AddToXScreenSaver };
enum class HostMode { Window, Offscreen, Wayland, Layer };
// The layer-shell layer of a --layer run, bottom-most first (the protocol's
// own numbers).
enum class HostLayer { Background = 0, Bottom = 1, Top = 2, Overlay = 3 };

struct HostOptions {
  HostAction Action = HostAction::Run;
  HostMode Mode = HostMode::Window;
  std::string ModulePath;  // empty: libgossamire.so beside the executable
  bool Fullscreen = false;
  int Width = 0;  // 0 until parsed: then the mode's default
  int Height = 0;
  long Frames = 0;        // 0: until closed (window mode only)
  bool FixedStep = false;  // false: real elapsed time (window mode only)
  double Step = 0.0;
  std::string Out;  // PNG of the last frame (offscreen)
  std::string Animation;  // .webp or .gif of every frame (offscreen)
  long Every = 0;   // also every K-th frame to numbered files; 0 = none
  HostLayer Layer = HostLayer::Background;  // --layer
  long DelayMicroseconds = -1;  // --delay with --layer; -1: the mode's default
  SettingsOverlay Overlay;  // --count, --species, ...: this run's settings
};

constexpr int DefaultWindowWidth = 1024;
constexpr int DefaultWindowHeight = 768;
constexpr int DefaultOffscreenWidth = 1280;
constexpr int DefaultOffscreenHeight = 720;
constexpr long DefaultOffscreenFrames = 300;
constexpr double DefaultOffscreenStep = 1.0 / 60.0;
constexpr int MaxSurfaceSide = 16384;

// Parses argv[1..argc). haveDisplay picks the default mode (a window when an X
// display is named). On an invalid command line writes a one-line reason into
// error and returns false.
bool ParseHostOptions(int argc, const char* const* argv, bool haveDisplay, HostOptions* options,
                      std::string* error);
// The same, where haveWayland (a Wayland display is named) makes Wayland the
// default when there is no X display.
bool ParseHostOptions(int argc, const char* const* argv, bool haveDisplay, bool haveWayland,
                      HostOptions* options, std::string* error);

// The --help text: every option, the XScreenSaver display mode's too.
const char* HostUsage();

// Whether the option (its name without dashes) belongs only to gossamire's
// own modes (--offscreen, --frames, ...), or only to the XScreenSaver
// display mode (--root, --fps, ...). The overlay's options, --window,
// --size, --module and --help belong to both.
bool IsHostModeOption(const std::string& name);
bool IsHackModeOption(const std::string& name);

#endif
