// What the Wayland tests put on the desktop and look for on an output: a
// pattern of four coloured quarters, and the saver's butterflies over it.
#ifndef GOSSAMIRE_TESTS_SUPPORT_WAYLAND_SCREEN_LOOK_H
#define GOSSAMIRE_TESTS_SUPPORT_WAYLAND_SCREEN_LOOK_H

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"

constexpr int OutputWidth = 1280;
constexpr int OutputHeight = 720;

struct Rgb {
  int R, G, B;
};

// The desktop picture: a colour per quarter, so a grab shown mirrored,
// upside down or with red and blue exchanged shows the wrong colour.
void WritePattern(const std::string& path, int width = OutputWidth, int height = OutputHeight);
// A picture of one colour.
void WriteSolid(const std::string& path, Rgb colour, int width = OutputWidth,
                int height = OutputHeight);

// What a screenshot of one output shows, measured against the pattern: the
// share of pixels in the pattern's colour at their place, and the pixels in
// none of the four colours (butterflies and their shadows), leaving out a
// band along the quarters' borders where filtering mixes two colours.
struct Look {
  bool Loaded = false;
  double PatternShare = 0.0;
  int Foreign = 0;
  Rgb TopLeftPixel{0, 0, 0};
};
Look LookAt(const std::string& png, int width = OutputWidth, int height = OutputHeight);
std::string Describe(const Look& look);

// Butterflies over the pattern: nearly all of it in place, and some hundred
// pixels of something else.
bool ShowsButterfliesOverPattern(const Look& look);

// Screenshots one output until it shows butterflies over the pattern, for up
// to timeoutSeconds; the last look.
Look WaitForButterflies(const HeadlessSway& sway, const std::string& output,
                        const std::string& png, double timeoutSeconds);

// Writes the pattern into the sway's folder ("pattern.png") and shows it as
// every output's background; the background program, ended when released.
ChildProcess* ShowPatternBackground(const HeadlessSway& sway);

// Waits until every output shows the desktop picture, so that the saver's
// grab finds it there.
bool WaitForPattern(const HeadlessSway& sway, const std::vector<std::string>& outputs);

// A settings store in folder: the backdrop grabbed (BGType 0), 20 butterflies,
// an empty picture folder. Its path.
std::string WriteRegistry(const std::string& folder);

EnvList With(EnvList env, const EnvList& more);

// The number of "gossamire: N frames, CPU per frame..." summary lines.
int SummaryLines(const std::string& text);

#endif
