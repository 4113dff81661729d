// The saver on a scaled output of a headless sway: the module draws at the
// output's pixel size, and the frame reaches the screen pixel for pixel.
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"
#include "tests/support/wayland/screen_look.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;

// What a screenshot shows of the fake module's frame: its top half red, its
// bottom half a checker of single pixels (white where x + y, counted from
// the bottom left, is even). A band along the middle is left out.
struct FrameLook {
  bool Loaded = false;
  int Width = 0, Height = 0;
  double RedShare = 0.0;
  double CheckerShare = 0.0;
};

bool Near(const unsigned char* p, int r, int g, int b) {
  return std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40;
}

FrameLook LookAtFrame(const std::string& png) {
  FrameLook look;
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!data) return look;
  look.Loaded = true;
  look.Width = w;
  look.Height = h;
  long red = 0, reds = 0, checker = 0, checkers = 0;
  for (int y = 0; y < h; ++y) {
    if (std::abs(y - h / 2) < 4) continue;
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
      if (y < h / 2) {
        ++reds;
        red += Near(p, 255, 0, 0);
      } else {
        const int level = (x + (h - 1 - y)) % 2 ? 0 : 255;
        ++checkers;
        checker += Near(p, level, level, level);
      }
    }
  }
  stbi_image_free(data);
  if (reds) look.RedShare = static_cast<double>(red) / static_cast<double>(reds);
  if (checkers) look.CheckerShare = static_cast<double>(checker) / static_cast<double>(checkers);
  return look;
}

bool Sharp(const FrameLook& look) {
  return look.Loaded && look.Width == OutputWidth && look.Height == OutputHeight &&
         look.RedShare > 0.999 && look.CheckerShare > 0.999;
}

// How many times the module was told the size to draw at.
size_t DrawingSizes(const std::string& text) {
  return LinesStartingWith(text, "fake: SetEngineInfo ").size();
}

// The size the module was last told to draw at ("" before any).
std::string LastDrawingSize(const std::string& text) {
  const std::vector<std::string> lines = LinesStartingWith(text, "fake: SetEngineInfo ");
  if (lines.empty()) return "";
  const std::string& line = lines.back();
  const size_t start = sizeof "fake: SetEngineInfo " - 1;
  return line.substr(start, line.find(' ', start) - start);
}

struct ScaleRow {
  const char* Scale;    // as swaymsg takes it
  const char* Logical;  // the output's size in logical pixels, for the trace
  bool PixelExact;      // whether the compositor can show a frame pixel for pixel
  bool DuringTheRun;    // the scale changes from 1 while the saver runs
};

int SetScale(const HeadlessSway& sway, const char* scale) {
  return RunToEnd("swaymsg", {"output", "HEADLESS-1", "scale", scale}, sway.ClientEnv());
}

// Each headless output has 1280x720 pixels whatever its scale; sway gives
// fractional scales to its clients as the integer above them, so at 1.25
// and 1.5 the pixels are no multiple of the logical size. At 1.5 the
// logical width is 853.33, rounded to 853, and sway itself resamples any
// surface of that width by 1280/1279.5: there only the size is checked.
TEST(WaylandHostScale, TheSaverDrawsAtTheOutputsPixelSizeAndIsShownPixelForPixel) {
  const ScaleRow rows[] = {
      {"2", "640x360", true, false},
      {"1.25", "1024x576", true, false},
      {"1.5", "853x480", false, false},
      {"2", "640x360", true, true},
  };
  HeadlessSway sway(1);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  for (const ScaleRow& row : rows) {
    SCOPED_TRACE(std::string("scale ") + row.Scale + ", logical " + row.Logical +
                 (row.DuringTheRun ? ", set during the run" : ""));
    ASSERT_EQ(SetScale(sway, row.DuringTheRun ? "1" : row.Scale), 0);
    // A file of the row's own: the last row's text must not pass for this one's.
    const std::string out =
        sway.Folder() + "/scaled-" + row.Scale + (row.DuringTheRun ? "-during" : "") + ".out";
    ChildProcess saver(Host, {"--wayland", "--module", FakeModule},
                       With(sway.ClientEnv(), {{"FAKE_CHECKER", "1"}}), out);
    ASSERT_TRUE(WaitForText(out, "fake: DrawStuff", 30.0, 5)) << ReadText(out);
    // Sizes told before the scale changes do not count.
    size_t before = 0;
    if (row.DuringTheRun) {
      before = DrawingSizes(ReadText(out));
      ASSERT_EQ(SetScale(sway, row.Scale), 0);
    }
    // The first configure may leave the size to the saver: the output's
    // own size follows.
    const auto told = [&] {
      const std::string text = ReadText(out);
      return DrawingSizes(text) > before && LastDrawingSize(text) == "1280x720";
    };
    for (int tries = 0; tries < 100 && !told(); ++tries) usleep(100 * 1000);
    EXPECT_TRUE(told()) << ReadText(out);
    const std::string shot = sway.Folder() + "/scaled.png";
    FrameLook look;
    for (int tries = 0; tries < 40 && row.PixelExact && !Sharp(look); ++tries) {
      if (tries) usleep(250 * 1000);
      RunToEnd("grim", {"-o", "HEADLESS-1", shot}, sway.ClientEnv());
      look = LookAtFrame(shot);
    }
    if (row.PixelExact) {
      EXPECT_TRUE(Sharp(look)) << "screenshot " << look.Width << "x" << look.Height
                               << ": red share " << look.RedShare << ", checker share "
                               << look.CheckerShare;
    }
    kill(saver.Pid(), SIGTERM);
    EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
  }
}

}  // namespace
