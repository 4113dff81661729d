// The XScreenSaver command line: which command lines are a display mode's,
// the window to draw on, the frame cap and the settings overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/xscreensaver/xscreensaver_options.h"

namespace {

// The outcome of one parse, kept by value so a test can assign a second parse over the first. Ok
// starts false, and Error is printed by the assertions when a row goes the wrong way.
struct Parsed {
  bool Ok = false;
  HackOptions Options;
  std::string Error;
};

// Puts the program name in front, so rows list only what a user types after it. The vector is
// taken by value, which leaves the caller's row unchanged. Unlike main's argv, this array has no
// null pointer after the last argument, so the parser must stop at the count. The XScreenSaver
// window comes in as a parameter, null when unset, and no test has to change the real environment.
Parsed Parse(std::vector<const char*> args, const char* xsWindow = nullptr) {
  args.insert(args.begin(), "gossamire");
  Parsed p;
  p.Ok = ParseHackOptions(static_cast<int>(args.size()), args.data(), xsWindow, &p.Options,
                          &p.Error);
  return p;
}

bool IsHack(std::vector<const char*> args, const char* xsWindow = nullptr) {
  args.insert(args.begin(), "gossamire");
  return IsHackCommandLine(static_cast<int>(args.size()), args.data(), xsWindow);
}

// Some options belong to both sides, so the rest of the line decides. --window with --delay=0 is a
// display mode's, while --window with --size 640x480 is the host's. A window from the environment
// is enough for an empty line, but --offscreen or --out still wins over it. --count alone counts
// as a display mode's, and next to --offscreen it does not.
TEST(XScreenSaverCommandLine, HackOptionsSelectTheDisplayModeAndHostOptionsDoNot) {
  EXPECT_TRUE(IsHack({"--root"}));
  EXPECT_TRUE(IsHack({"-root"}));
  EXPECT_TRUE(IsHack({"-window"}));
  EXPECT_TRUE(IsHack({"--window-id", "0x1234"}));
  EXPECT_TRUE(IsHack({"--window", "--delay=0"}));
  EXPECT_TRUE(IsHack({"-size", "70"}));
  EXPECT_TRUE(IsHack({}, "0x600011"));
  EXPECT_FALSE(IsHack({}));
  EXPECT_FALSE(IsHack({"--window", "--size", "640x480"}));
  EXPECT_FALSE(IsHack({"--offscreen", "--frames", "5"}, "0x600011"));
  EXPECT_FALSE(IsHack({"-h"}));
  EXPECT_FALSE(IsHack({"--settings"}));
  // The settings options go with the host's own: the host's parser takes them.
  EXPECT_TRUE(IsHack({"--count", "50"}));
  EXPECT_FALSE(IsHack({"--offscreen", "--count", "50"}));
  EXPECT_FALSE(IsHack({"--species=Monarch", "--out=a.png"}, "0x600011"));
  EXPECT_FALSE(IsHack({"--fps", "--frames", "5"}));
}

// A refused option is named as written, dashes and all, with its mode when it
// is one of the host's own modes.
TEST(XScreenSaverCommandLine, NamesARefusedOptionAsWrittenWithItsMode) {
  // Each row pairs the arguments with a piece of text the error must contain. The search is for a
  // substring, so the message may say more around it.
  const std::vector<std::pair<std::vector<const char*>, const char*>> rows = {
      {{"--root", "--bogus"}, "unknown option '--bogus'"},
      {{"-bogus"}, "unknown option '-bogus'"},
      {{"-root", "-offscreen"}, "'-offscreen' is an option of gossamire's own modes"},
      {{"-frames"}, "'-frames' is an option of gossamire's own modes (--window, --offscreen, "
                    "--wayland), not of the XScreenSaver display mode"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.second);
    Parsed p = Parse(row.first);
    EXPECT_FALSE(p.Ok);
    EXPECT_NE(p.Error.find(row.second), std::string::npos) << p.Error;
  }
}

// The order of precedence: --window-id beats --root, --window and the environment; --window beats
// the environment; --root uses the environment's window if that is a number and the root window
// otherwise. With none of these options the environment decides, and without it the mode opens its
// own window.
TEST(XScreenSaverCommandLine, TargetFollowsRootWindowIdAndTheEnvironment) {
  struct Row {
    std::vector<const char*> Args;
    const char* XsWindow;
    HackTarget Target;
    unsigned long Id;
  } rows[] = {
      {{"--root"}, "0x600011", HackTarget::GivenWindow, 0x600011},
      {{"-root"}, "6291473", HackTarget::GivenWindow, 6291473},
      {{"--root"}, nullptr, HackTarget::Root, 0},
      {{"--root"}, "junk", HackTarget::Root, 0},
      {{"--fps"}, "0x42", HackTarget::GivenWindow, 0x42},
      {{"--fps"}, nullptr, HackTarget::OwnWindow, 0},
      {{"-window"}, "0x42", HackTarget::OwnWindow, 0},
      {{"--window-id", "0x2a"}, "0x42", HackTarget::GivenWindow, 0x2a},
      {{"-window-id", "99"}, nullptr, HackTarget::GivenWindow, 99},
      {{"--root", "--window-id", "0x2a"}, "0x42", HackTarget::GivenWindow, 0x2a},
      {{"--window", "--window-id", "0x2a"}, nullptr, HackTarget::GivenWindow, 0x2a},
  };
  for (const Row& row : rows) {
    // Args[0] is read without a check, so each row needs at least one argument.
    SCOPED_TRACE(std::string(row.Args[0]) + " with " + (row.XsWindow ? row.XsWindow : "(unset)"));
    Parsed p = Parse(row.Args, row.XsWindow);
    ASSERT_TRUE(p.Ok) << p.Error;
    EXPECT_EQ(p.Options.Target, row.Target);
    // The id is compared only when a window was given; the 0 in the other rows is a filler.
    if (row.Target == HackTarget::GivenWindow) {
      EXPECT_EQ(p.Options.WindowId, row.Id);
    }
  }
}

TEST(XScreenSaverCommandLine, DelaySizesAndOverlayValues) {
  Parsed p = Parse({"--root"});
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Options.DelayMicroseconds, DefaultHackDelayMicroseconds);
  // With no settings options the overlay must be empty, which is how a setting left out differs
  // from one set to 0, as the shadows are below.
  EXPECT_TRUE(p.Options.Overlay.Empty());
  EXPECT_FALSE(p.Options.ShowFps);

  // Mixes one and two dashes, and values after a space and after an equals sign. --size comes
  // twice on purpose: the plain 100 is the butterfly size in the overlay, and 1280x720 is the
  // window's width and height, so neither replaces the other.
  p = Parse({"-delay", "0", "--fps", "-count", "40", "--size", "100", "--speed=10", "-no-shadows",
             "--backdrop", "folder", "-folder", "/pics", "--species", "Peacock", "--size",
             "1280x720", "--window"});
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Options.DelayMicroseconds, 0);
  EXPECT_TRUE(p.Options.ShowFps);
  EXPECT_EQ(p.Options.Overlay.Count, 40);
  EXPECT_EQ(p.Options.Overlay.Size, 100);
  EXPECT_EQ(p.Options.Overlay.Speed, 10);
  EXPECT_EQ(p.Options.Overlay.Shadows, 0);
  EXPECT_EQ(p.Options.Overlay.Backdrop, 2);
  EXPECT_EQ(p.Options.Overlay.Folder, "/pics");
  EXPECT_EQ(p.Options.Overlay.Species, "Peacock");
  EXPECT_EQ(p.Options.Width, 1280);
  EXPECT_EQ(p.Options.Height, 720);
}

TEST(XScreenSaverCommandLine, RefusesBadValuesWithAReason) {
  // Rows include numbers just out of range (101 for --count), text that is not a plain whole
  // number (1e3), a missing value, a value on a flag that takes none (--fps=1) and a species name
  // that is a path. In the row with two --window-id options, the good 0x2a does not make up for
  // the 0 after it.
  const std::vector<std::vector<const char*>> rows = {
      {"--count", "4"},        {"--count", "101"},       {"--size", "-1"},
      {"--speed", "9"},        {"--delay", "-5"},        {"--delay", "1e3"},
      {"--backdrop", "video"}, {"--species", "../x"},    {"--window-id", "0"},
      {"--window-id", "0xZZ"}, {"--root", "--window"},   {"--count"},
      {"-window", "-root", "--window-id", "0x2a", "--window-id", "0"},
      {"--bogus"},             {"--fps=1"},              {"stray"},
      {"--size", "0x480"},     {"--folder", ""},         {"--window-id", "-3"},
  };
  for (const auto& args : rows) {
    std::string line;
    // Joins the whole line for the trace, since several rows start with the same option and the
    // first argument would not tell them apart.
    for (const char* a : args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    Parsed p = Parse(args);
    EXPECT_FALSE(p.Ok);
    EXPECT_FALSE(p.Error.empty());
  }
}

}  // namespace
