// The command line parser and the summary statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/frame_stats.h"
#include "hosts/common/options.h"

namespace {

// Most tests here run tables of command lines through ParseHostOptions and compare the filled
// options, or look for a part of the error message. Parse and ExpectRefused cover the lines that
// need no Wayland display, and the tests that need one call the longer overload themselves.
// Expected values start from Make or from a row's own fields, and each row parses into a fresh
// HostOptions, so no row depends on another. The last two tests leave the parser and feed frame
// times to RecordFrame, then check the mean, the percentile and the summary line.
struct ValidRow {
  std::vector<const char*> Args;
  bool HaveDisplay;
  HostOptions Want;
};

// Fields without a parameter keep the defaults of HostOptions. Comparing Fullscreen, ModulePath,
// Out and Every with such a row therefore checks that the parser left them alone.
HostOptions Make(HostAction action, HostMode mode, int w, int h, long frames, bool fixed,
                 double step) {
  HostOptions o;
  o.Action = action;
  o.Mode = mode;
  o.Width = w;
  o.Height = h;
  o.Frames = frames;
  o.FixedStep = fixed;
  o.Step = step;
  return o;
}

bool Parse(std::vector<const char*> args, bool haveDisplay, HostOptions* o, std::string* error) {
  // The vector is a copy, so the row keeps its own arguments. The program name takes the place of
  // argv[0]. No null pointer follows the last argument, so the parser has to go by the count.
  args.insert(args.begin(), "gossamire");
  return ParseHostOptions(static_cast<int>(args.size()), args.data(), haveDisplay, o, error);
}

std::string Joined(const std::vector<const char*>& args) {
  std::string s;
  for (const char* a : args) s += std::string(a) + " ";
  return s;
}

// A command line refused without a display, with a part of its one-line
// message.
struct Refusal {
  std::vector<const char*> Args;
  // Looked for anywhere in the message, so a row may give just the words that tell its refusal
  // from others.
  const char* Reason;
};

// Each line is parsed as if there were no display, so a row whose refusal depends on having one
// belongs in a table with its own flag.
void ExpectRefused(const std::vector<Refusal>& rows) {
  for (const Refusal& row : rows) {
    SCOPED_TRACE(Joined(row.Args));
    HostOptions o;
    std::string error;
    EXPECT_FALSE(Parse(row.Args, false, &o, &error));
    EXPECT_NE(error.find(row.Reason), std::string::npos) << error;
  }
}

TEST(HostOptions, AcceptsValidCommandLines) {
  const auto run = HostAction::Run;
  const auto win = HostMode::Window;
  const auto off = HostMode::Offscreen;
  // A window run defaults to 1024 × 768, frame count 0 and no fixed step. An offscreen run
  // defaults to 1280 × 720 and 300 frames of 1/60, which is 5 seconds of animation. The frame
  // count 0 can only come from the default, as --frames 0 is refused. Both ends of the size range,
  // 1 and 16384, are accepted, and so is a capital X between the numbers.
  std::vector<ValidRow> rows = {
      {{}, true, Make(run, win, 1024, 768, 0, false, 0.0)},
      {{}, false, Make(run, off, 1280, 720, 300, true, 1.0 / 60.0)},
      {{"--offscreen"}, true, Make(run, off, 1280, 720, 300, true, 1.0 / 60.0)},
      {{"--window"}, false, Make(run, win, 1024, 768, 0, false, 0.0)},
      {{"--size", "640x480", "--frames", "5"}, true, Make(run, win, 640, 480, 5, false, 0.0)},
      {{"--size=1X1", "--step=0.5"}, false, Make(run, off, 1, 1, 300, true, 0.5)},
      {{"--size", "16384x16384", "--step", "0"}, false,
       Make(run, off, 16384, 16384, 300, true, 0.0)},
      {{"--frames", "1000000000"}, false, Make(run, off, 1280, 720, 1000000000, true, 1.0 / 60.0)},
      {{"--settings"}, false, Make(HostAction::Settings, win, 0, 0, 0, false, 0.0)},
      {{"--help"}, false, Make(HostAction::Help, win, 0, 0, 0, false, 0.0)},
  };

  // Every option that takes a value and fits an offscreen run, given together. The capital PNG
  // shows that the case of the file extension does not matter.
  HostOptions full = Make(run, off, 320, 200, 12, true, 0.25);
  full.ModulePath = "/tmp/libx.so";
  full.Out = "out/frame.PNG";
  full.Every = 4;
  rows.push_back({{"--module", "/tmp/libx.so", "--size", "320x200", "--frames", "12", "--step",
                   "0.25", "--out", "out/frame.PNG", "--every", "4"},
                  false, full});
  // Asking for full screen leaves the window defaults in place: the mode stays Window and the size
  // stays 1024 × 768.
  HostOptions fullscreen = Make(run, win, 1024, 768, 0, false, 0.0);
  fullscreen.Fullscreen = true;
  rows.push_back({{"--fullscreen"}, true, fullscreen});

  for (const ValidRow& row : rows) {
    SCOPED_TRACE(Joined(row.Args) + (row.HaveDisplay ? "(display)" : "(no display)"));
    HostOptions o;
    std::string error;
    // Stops at a refused line, because the fields compared below mean nothing unless parsing
    // succeeded.
    ASSERT_TRUE(Parse(row.Args, row.HaveDisplay, &o, &error)) << error;
    EXPECT_EQ(o.Action, row.Want.Action);
    // For the settings and help actions only the action counts. The zeros in their rows are
    // fillers and are not compared.
    if (o.Action != HostAction::Run) continue;
    EXPECT_EQ(o.Mode, row.Want.Mode);
    EXPECT_EQ(o.Width, row.Want.Width);
    EXPECT_EQ(o.Height, row.Want.Height);
    EXPECT_EQ(o.Frames, row.Want.Frames);
    EXPECT_EQ(o.FixedStep, row.Want.FixedStep);
    EXPECT_DOUBLE_EQ(o.Step, row.Want.Step);
    EXPECT_EQ(o.Fullscreen, row.Want.Fullscreen);
    EXPECT_EQ(o.ModulePath, row.Want.ModulePath);
    EXPECT_EQ(o.Out, row.Want.Out);
    EXPECT_EQ(o.Every, row.Want.Every);
  }
}

TEST(HostOptions, RejectsInvalidCommandLinesWithAReason) {
  struct Row {
    std::vector<const char*> Args;
    bool HaveDisplay;
    const char* Reason;  // a part of the one-line message
  };
  // Numbers must use up their whole text, so 12abc, 1e3 and 1s are refused. Twenty nines do not
  // fit a 64-bit long. NaN needs a check of its own, since a test for less than zero is false for
  // it. The --help row shows that asking for help does not stop the remaining arguments from being
  // checked. The last rows hold options that are valid alone but clash with each other or with the
  // mode, which may be the default one: --out is refused with a display because the run would open
  // a window.
  const std::vector<Row> rows = {
      {{"--bogus"}, true, "unknown option '--bogus'"},
      {{"-x"}, true, "unknown option '-x'"},
      {{"frames"}, true, "unknown option 'frames'"},
      {{"--help", "--bogus"}, true, "unknown option"},
      {{"--size"}, true, "--size needs a value"},
      {{"--module="}, true, "--module needs a path"},
      {{"--size", "640"}, true, "bad size '640'"},
      {{"--size", "640x"}, true, "bad size"},
      {{"--size", "x480"}, true, "bad size"},
      {{"--size", "0x480"}, true, "bad size"},
      {{"--size", "640x-1"}, true, "bad size"},
      {{"--size", "16385x10"}, true, "bad size"},
      {{"--size", "64x48x2"}, true, "bad size"},
      {{"--size", " 64x48"}, true, "bad size"},
      {{"--size", "+64x48"}, true, "bad size"},
      {{"--frames", "0"}, false, "bad frame count '0'"},
      {{"--frames", "-3"}, false, "bad frame count"},
      {{"--frames", "12abc"}, false, "bad frame count"},
      {{"--frames", "1e3"}, false, "bad frame count"},
      {{"--frames", "99999999999999999999"}, false, "bad frame count"},
      {{"--step", "-0.1"}, false, "bad time step"},
      {{"--step", "nan"}, false, "bad time step"},
      {{"--step", "inf"}, false, "bad time step"},
      {{"--step", "1s"}, false, "bad time step"},
      {{"--step", ""}, false, "bad time step"},
      {{"--every", "0"}, false, "bad interval"},
      {{"--out", "frame.jpg"}, false, "bad output file"},
      {{"--out", ".png"}, false, "bad output file"},
      {{"--every", "5"}, false, "--every needs --out"},
      {{"--window", "--offscreen"}, true, "exclude each other"},
      {{"--offscreen", "--fullscreen"}, true, "--fullscreen needs a window"},
      {{"--fullscreen"}, false, "--fullscreen needs a window"},
      {{"--out", "a.png"}, true, "--out and --every need --offscreen"},
      {{"--offscreen=1"}, true, "--offscreen takes no value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.Args));
    HostOptions o;
    // 77 is neither default width, 1024 or 1280, so any write to the width before the refusal
    // would show.
    o.Width = 77;
    std::string error;
    EXPECT_FALSE(Parse(row.Args, row.HaveDisplay, &o, &error));
    EXPECT_NE(error.find(row.Reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(o.Width, 77) << "the options must be left alone on failure";
  }
}

TEST(HostOptions, HelpNamesEveryOption) {
  const std::string help = HostUsage();
  // Some entries fix more than a name. "--count N" includes the placeholder for the value, and the
  // entry with the line break fixes where the help text wraps, so rewrapping that sentence fails
  // this test.
  for (const char* option : {"--module", "--window", "--offscreen", "--fullscreen", "--size",
                             "--frames", "--step", "--out", "--every", "--settings", "--help",
                             "--wayland", "--add-to-xscreensaver", "--count N", "--size N",
                             "--speed", "--shadows", "--no-shadows", "--backdrop", "--folder",
                             "--species NAME", "--root", "--window-id", "--display", "--delay",
                             "--fps", "CLOCK_THREAD_CPUTIME_ID", "UpdateStuff and\nDrawStuff",
                             "--layer LAYER", "SWAYLOCK_PLUGIN_OUTPUT_NAME"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// The settings for one run go with any of the host's own modes, as they do
// with the XScreenSaver display mode.
TEST(HostOptions, TakesTheSettingsOptionsWithTheHostsOwn) {
  struct Row {
    std::vector<const char*> Args;
    SettingsOverlay Want;
    int Width;  // the drawing area's, which --size WxH sets beside --size N
  };
  // −1 and the empty string stand for an option that was not given. Shadows is 1 for --shadows and
  // 0 for --no-shadows, so off and not given stay apart. In the rows below, backdrop 0 is grab and
  // 2 is folder.
  auto overlay = [](long count, long size, long speed, long shadows, long backdrop,
                    const char* folder, const char* species) {
    SettingsOverlay o;
    o.Count = count, o.Size = size, o.Speed = speed, o.Shadows = shadows, o.Backdrop = backdrop;
    o.Folder = folder, o.Species = species;
    return o;
  };
  // The form of the value decides what --size sets. In the second row 64x48 sets the drawing area
  // and 30 the butterfly size, and neither undoes the other. A plain --size=100 leaves the drawing
  // area at its default width of 1280.
  const std::vector<Row> rows = {
      {{"--offscreen", "--count", "50"}, overlay(50, -1, -1, -1, -1, "", ""), 1280},
      {{"--count=5", "--offscreen", "--size", "64x48", "--size", "30"},
       overlay(5, 30, -1, -1, -1, "", ""), 64},
      {{"--size=100", "--speed", "10", "--no-shadows", "--frames", "3"},
       overlay(-1, 100, 10, 0, -1, "", ""), 1280},
      {{"--shadows", "--backdrop", "folder", "--folder", "/pics", "--species", "Monarch"},
       overlay(-1, -1, -1, 1, 2, "/pics", "Monarch"), 1280},
      {{"--species=GOT-F.bfly", "--backdrop=grab", "--out", "a.png"},
       overlay(-1, -1, -1, -1, 0, "", "GOT-F.bfly"), 1280},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.Args));
    HostOptions o;
    std::string error;
    ASSERT_TRUE(Parse(row.Args, false, &o, &error)) << error;
    // No row is given a display, so even those without --offscreen end up in this mode.
    EXPECT_EQ(o.Mode, HostMode::Offscreen);
    EXPECT_EQ(o.Width, row.Width);
    EXPECT_EQ(o.Overlay.Count, row.Want.Count);
    EXPECT_EQ(o.Overlay.Size, row.Want.Size);
    EXPECT_EQ(o.Overlay.Speed, row.Want.Speed);
    EXPECT_EQ(o.Overlay.Shadows, row.Want.Shadows);
    EXPECT_EQ(o.Overlay.Backdrop, row.Want.Backdrop);
    EXPECT_EQ(o.Overlay.Folder, row.Want.Folder);
    EXPECT_EQ(o.Overlay.Species, row.Want.Species);
  }
}

// A refused option is named as written, with the mode it belongs to.
TEST(HostOptions, SaysWhichModeARefusedOptionBelongsTo) {
  // The display mode's option is named first whichever came first on the line: --root follows
  // --frames, while --delay precedes --out. Only the name is quoted, so --delay=0 is reported as
  // --delay. --window-id is refused even without one of the host's own options beside it. The size
  // 101 has no x and is out of the butterfly range, so its message gives both accepted forms.
  const std::vector<Refusal> rows = {
      {{"--offscreen", "--fps"},
       "'--fps' is an option of the XScreenSaver display mode and does not mix with "
       "'--offscreen', an option of gossamire's own modes"},
      {{"--frames", "5", "--root"}, "'--root' is an option of the XScreenSaver display mode "
                                    "and does not mix with '--frames'"},
      {{"--delay=0", "--out=a.png"}, "'--delay' is an option of the XScreenSaver display "
                                     "mode and does not mix with '--out'"},
      {{"--window-id", "0x2a"}, "'--window-id' is an option of the XScreenSaver display mode"},
      {{"--offscreen", "--count", "4"}, "bad --count '4' (want a whole number from 5 to 100)"},
      {{"--offscreen", "--size", "101"}, "bad size '101' (want WxH, each 1 to 16384, or a butterfly "
                                         "size from 0 to 100)"},
      {{"--offscreen", "--backdrop", "video"}, "bad --backdrop 'video'"},
      {{"--offscreen", "--species", "../x"}, "bad --species '../x'"},
      {{"--offscreen", "--species"}, "--species needs a value"},
      {{"--offscreen", "--shadows=1"}, "--shadows takes no value"},
  };
  ExpectRefused(rows);
}

// Wayland is the default only with a Wayland display and no X display;
// --wayland asks for it anywhere and excludes the other modes.
TEST(HostOptions, ChoosesWaylandWhenOnlyAWaylandDisplayIsNamed) {
  struct Row {
    std::vector<const char*> Args;
    bool HaveDisplay, HaveWayland;
    HostMode Want;       // when Reason is null
    const char* Reason;  // a part of the message of a refused line
  };
  // An X display wins over a Wayland one when no mode is asked for, and with neither the run goes
  // offscreen. An explicit mode holds whatever the displays are: --wayland is accepted with no
  // Wayland display named, as the parser only picks the mode.
  const std::vector<Row> rows = {
      {{}, false, true, HostMode::Wayland, nullptr},
      {{}, true, true, HostMode::Window, nullptr},
      {{}, false, false, HostMode::Offscreen, nullptr},
      {{"--wayland"}, true, false, HostMode::Wayland, nullptr},
      {{"--wayland", "--frames", "5"}, false, false, HostMode::Wayland, nullptr},
      {{"--window"}, false, true, HostMode::Window, nullptr},
      {{"--offscreen"}, false, true, HostMode::Offscreen, nullptr},
      {{"--wayland", "--window"}, false, true, HostMode::Wayland, "exclude each other"},
      {{"--offscreen", "--wayland"}, false, true, HostMode::Wayland, "exclude each other"},
      {{"--wayland", "--out", "a.png"}, false, true, HostMode::Wayland, "need --offscreen"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.Args) + (row.HaveDisplay ? "(X)" : "") +
                 (row.HaveWayland ? "(Wayland)" : ""));
    std::vector<const char*> args = row.Args;
    args.insert(args.begin(), "gossamire");
    HostOptions o;
    std::string error;
    // Called directly because the Parse helper has no way to pass the Wayland flag.
    const bool parsed = ParseHostOptions(static_cast<int>(args.size()), args.data(),
                                         row.HaveDisplay, row.HaveWayland, &o, &error);
    if (row.Reason) {
      EXPECT_FALSE(parsed);
      EXPECT_NE(error.find(row.Reason), std::string::npos) << error;
      // Want is not looked at for a refused line; its value in those rows is only a filler.
      continue;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(o.Mode, row.Want);
  }
  EXPECT_NE(std::string(HostUsage()).find("--wayland"), std::string::npos);
}

// The layer run: its layer, its own default frame delay (a live wallpaper's
// 20 frames a second), and --delay, which belongs to it as to the display
// mode; in any display setting.
TEST(HostOptions, TakesALayerRunWithItsLayerAndFrameDelay) {
  struct Row {
    std::vector<const char*> Args;
    bool HaveDisplay, HaveWayland;
    HostLayer Layer;
    long Delay;
  };
  // The default of 50000 microseconds gives 1000000 / 50000 = 20 frames a second. --delay is
  // accepted both before and after --layer, so whether it fits can only be settled once the whole
  // line has been read. A delay of 0 is valid and must not be replaced by the default.
  const std::vector<Row> rows = {
      {{"--layer", "background"}, false, true, HostLayer::Background, 50000},
      {{"--layer=bottom"}, true, false, HostLayer::Bottom, 50000},
      {{"--layer", "top", "--delay", "100000"}, false, false, HostLayer::Top, 100000},
      {{"--delay=0", "--layer", "overlay"}, false, true, HostLayer::Overlay, 0},
      {{"--layer", "background", "--count", "20", "--module", "/tmp/m.so"}, false, true,
       HostLayer::Background, 50000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Joined(row.Args));
    std::vector<const char*> args = row.Args;
    args.insert(args.begin(), "gossamire");
    HostOptions o;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(static_cast<int>(args.size()), args.data(), row.HaveDisplay,
                                 row.HaveWayland, &o, &error))
        << error;
    // The display flags differ from row to row, yet the mode must be Layer each time.
    EXPECT_EQ(o.Mode, HostMode::Layer);
    EXPECT_EQ(o.Layer, row.Layer);
    EXPECT_EQ(o.DelayMicroseconds, row.Delay);
  }
}

TEST(HostOptions, RefusesABadLayerRunWithAReason) {
  // Layer names are case-sensitive, so Background is refused. An empty value is a bad layer, while
  // a missing one gets the message that a value is needed. The last row shows that --delay counts
  // as an option of the XScreenSaver display mode again as soon as --layer is absent.
  const std::vector<Refusal> rows = {
      {{"--layer", "wallpaper"}, "bad --layer 'wallpaper' (want background, bottom, top or overlay)"},
      {{"--layer", "Background"}, "bad --layer"},
      {{"--layer", ""}, "bad --layer"},
      {{"--layer"}, "--layer needs a value"},
      {{"--layer", "top", "--wayland"}, "exclude each other"},
      {{"--window", "--layer", "top"}, "exclude each other"},
      {{"--layer", "top", "--out", "a.png"}, "do not mix with --layer"},
      {{"--layer", "top", "--frames", "3"}, "do not mix with --layer"},
      {{"--layer", "top", "--fullscreen"}, "do not mix with --layer"},
      {{"--layer", "top", "--delay", "-1"}, "bad --delay '-1'"},
      {{"--layer", "top", "--delay", "10000001"}, "bad --delay"},
      {{"--layer", "top", "--delay", "5ms"}, "bad --delay"},
      {{"--wayland", "--delay", "50000"}, "XScreenSaver display mode"},
  };
  ExpectRefused(rows);
}

TEST(FrameStats, MeanAndNearestRankPercentile) {
  std::vector<double> values;
  for (int i = 100; i >= 1; --i) values.push_back(i);  // unsorted on purpose
  EXPECT_DOUBLE_EQ(MeanOf(values), 50.5);
  // The nearest rank is the percentage of the count, rounded up. For 100 values that is rank 95,
  // and for 4 values 3.8 becomes rank 4, the largest. The input runs from 100 down to 1, so the
  // function has to order the values itself.
  EXPECT_DOUBLE_EQ(PercentileOf(values, 95.0), 95.0);
  EXPECT_DOUBLE_EQ(PercentileOf({3.0}, 95.0), 3.0);
  EXPECT_DOUBLE_EQ(PercentileOf({4.0, 1.0, 2.0, 3.0}, 95.0), 4.0);
  // No values give 0 instead of a division by zero or a read from an empty list.
  EXPECT_DOUBLE_EQ(PercentileOf({}, 95.0), 0.0);
  EXPECT_DOUBLE_EQ(MeanOf({}), 0.0);

  FrameStats stats;
  for (double ms : {1.0, 2.0, 3.0, 10.0}) RecordFrame(&stats, ms);
  stats.WallSeconds = 0.5;
  // The mean is (1 + 2 + 3 + 10) / 4 = 4, the 95th percentile is rank 4 and so 10, and 4 frames in
  // 0.5 seconds make 8 a second.
  EXPECT_EQ(FormatSummary(stats),
            "gossamire: 4 frames, CPU per frame (UpdateStuff+DrawStuff) mean 4.000 ms, "
            "p95 10.000 ms, 8.0 frames/s");
  EXPECT_NE(FormatSummary(FrameStats{}).find("0 frames"), std::string::npos);
}

// However long the run, the times kept stay bounded: the latest frames take
// the oldest ones' places, the count and the mean still cover every frame.
TEST(FrameStats, KeepTheLatestTimesOnlyAndCountEveryFrame) {
  FrameStats stats;
  for (size_t i = 0; i < KeptFrameTimes; ++i) RecordFrame(&stats, 1.0);
  // The first round fills the store with 1.0. This one overwrites all of it and goes 7 past the
  // wrap, and the 9.0 then replaces one more old entry. What remains is a single 9.0 among values
  // of 3.0.
  for (size_t i = 0; i < KeptFrameTimes + 7; ++i) RecordFrame(&stats, 3.0);
  RecordFrame(&stats, 9.0);
  EXPECT_EQ(stats.CpuMilliseconds.size(), KeptFrameTimes);
  EXPECT_EQ(stats.Frames, static_cast<long>(2 * KeptFrameTimes + 8));
  EXPECT_DOUBLE_EQ(stats.LastCpuMilliseconds, 9.0);
  // A 1.0 or a 9.0 here would mean that the wrong entries were replaced. The next line finds the
  // 9.0 at the very top, so the newest time was kept.
  EXPECT_DOUBLE_EQ(PercentileOf(stats.CpuMilliseconds, 95.0), 3.0);
  EXPECT_DOUBLE_EQ(PercentileOf(stats.CpuMilliseconds, 100.0), 9.0);
  stats.WallSeconds = 1.0;
  // The 1.0 frames count in this mean although their times are gone from the store, so the summary
  // cannot work it out from the kept times and needs a running sum.
  const double mean = (KeptFrameTimes * 1.0 + (KeptFrameTimes + 7) * 3.0 + 9.0) /
                      static_cast<double>(2 * KeptFrameTimes + 8);
  char expected[160];
  snprintf(expected, sizeof expected, "gossamire: %zu frames, CPU per frame (UpdateStuff+DrawStuff) "
           "mean %.3f ms, p95 3.000 ms", 2 * KeptFrameTimes + 8, mean);
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // frame rate at the end of the line is left out of the comparison.
  EXPECT_EQ(FormatSummary(stats).rfind(expected, 0), 0u) << FormatSummary(stats);
}

}  // namespace
