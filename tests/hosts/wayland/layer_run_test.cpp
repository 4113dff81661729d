// The layer run end to end, in a headless sway of the test's own: the module
// drawn beneath the windows on every output through one connection (or the
// one a screen locker hands over), outputs that come and go, nothing drawn
// while nothing is seen, and every way of ending through EndStuff for each
// output. Outputs that go away are played by a preloaded library: the test's
// sway can neither disable nor unplug a headless output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "module/gossamire.h"
#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"
#include "tests/support/wayland/screen_look.h"
#include "tests/support/wayland/session_bus.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;
const std::string Pointer = GOSSAMIRE_WAYLAND_POINTER_PATH;
const std::string MeddleOutputs = GOSSAMIRE_MEDDLE_OUTPUTS_PATH;
const std::string FakeUpower = GOSSAMIRE_FAKE_UPOWER_PATH;

const char* const Drawn = "fake: DrawStuff";
const char* const Ended = "fake: EndStuff context current";

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A settings store whose backdrop is the wallpaper, a picture of the
// pattern: what a lock screen shows, where the screen is not grabbed.
EnvList WallpaperStore(const HeadlessSway& sway) {
  const std::string pattern = sway.Folder() + "/wallpaper.png";
  WritePattern(pattern);
  const std::string store = sway.Folder() + "/wallpaper.reg";
  std::ofstream(store) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                          "\"BGType\"=dword:00000001\n\"MaxBFly\"=dword:00000014\n\n"
                          "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                          "\"Wallpaper\"=\"" << pattern << "\"\n";
  return {{GOSSAMIRE_REGISTRY_VARIABLE, store}};
}

// The CPU time (user and system) the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return -1;
  long utime = 0, stime = 0;
  // After the name: state, then fields 4 to 13, then utime and stime.
  if (sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
             &utime, &stime) != 2) {
    return -1;
  }
  return utime + stime;
}

// Waits until the run has drawn more frames than before, counted in out.
bool DrawsMore(const std::string& out, int before, int more = 5) {
  return WaitForText(out, Drawn, 30.0, before + more);
}

// A path with nothing there yet: a row's run must not be read from the
// output of the row before it.
std::string Fresh(const std::string& path) {
  std::filesystem::remove(path);
  return path;
}

// Hands the preloaded library one command, as a whole file.
void Meddle(const std::string& file, const std::string& command) {
  std::ofstream(file + ".new") << command << "\n";
  std::rename((file + ".new").c_str(), file.c_str());
}

// The environment of a run whose outputs the preloaded library closes,
// removes or adds as the file `commands` tells it.
EnvList MeddledEnv(const HeadlessSway& sway, const std::string& commands) {
  return With(sway.ClientEnv(), {{"LD_PRELOAD", MeddleOutputs}, {"MEDDLE_OUTPUTS", commands}});
}

// The top half of a frame of the fake module is red; a screenshot's
// top-left pixel says whether the run draws there.
bool FakeDrawsOn(const HeadlessSway& sway, const std::string& output, double timeoutSeconds) {
  const std::string png = sway.Folder() + "/fake-" + output + ".png";
  for (double waited = 0.0; waited < timeoutSeconds; waited += 0.25) {
    RunToEnd("grim", {"-o", output, png}, sway.ClientEnv());
    const Rgb pixel = LookAt(png).TopLeftPixel;
    if (pixel.R > 200 && pixel.G < 40 && pixel.B < 40) return true;
    usleep(250 * 1000);
  }
  return false;
}

// Two outputs, one process, the second at scale 2: butterflies over the
// wallpaper on both, each drawn at its output's pixel size, beneath the
// windows (a full-screen one hides them), and SIGTERM ends both copies.
TEST(LayerRun, BackgroundShowsButterfliesOnEveryOutputBeneathTheWindows) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  ASSERT_EQ(RunToEnd("swaymsg", {"output", "HEADLESS-2", "scale", "2"}, sway.ClientEnv()), 0);
  const std::string out = Fresh(sway.Folder() + "/layer.out");
  ChildProcess layer(Host, {"--layer", "background"}, With(sway.ClientEnv(), WallpaperStore(sway)),
                     out);
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    SCOPED_TRACE(output);
    const Look look = WaitForButterflies(sway, output, sway.Folder() + "/shot.png", 40.0);
    EXPECT_TRUE(ShowsButterfliesOverPattern(look)) << Describe(look) << "\n" << ReadText(out);
    // Drawn at the output's pixel size: the configured size times its scale
    // (half of it on the scaled output, had the scale been left out).
    EXPECT_NE(ReadText(out).find("gossamire: covering " + std::string(output) + " (" +
                                 std::to_string(OutputWidth) + "x" +
                                 std::to_string(OutputHeight) + ")"),
              std::string::npos)
        << ReadText(out);
  }
  // The full-screen saver of the Wayland mode covers both outputs.
  const std::string windowOut = Fresh(sway.Folder() + "/window.out");
  ChildProcess window(Host, {"--wayland", "--module", FakeModule}, sway.ClientEnv(), windowOut);
  ASSERT_TRUE(WaitForText(windowOut, Drawn, 30.0, 10)) << ReadText(windowOut);
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    SCOPED_TRACE(output);
    Look look;
    for (int tries = 0; tries < 40; ++tries) {
      RunToEnd("grim", {"-o", output, sway.Folder() + "/hidden.png"}, sway.ClientEnv());
      look = LookAt(sway.Folder() + "/hidden.png");
      if (look.PatternShare < 0.5) break;
      usleep(250 * 1000);
    }
    EXPECT_LT(look.PatternShare, 0.5) << "the run shows above the window: " << Describe(look);
  }
  window.Stop();
  ASSERT_EQ(layer.Wait(0.0), -2) << ReadText(out);
  kill(layer.Pid(), SIGTERM);
  EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 2) << ReadText(out);
}

// A screen locker's background plugin: the locker connects and hands the
// connection over in WAYLAND_SOCKET, with no WAYLAND_DISPLAY; with an
// output's name the run covers that output alone, without one every output.
TEST(LayerRun, TheLockersConnectionCoversTheNamedOutputOrEveryOutput) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  struct Row {
    const char* Name;  // SWAYLOCK_PLUGIN_OUTPUT_NAME, or null
    std::vector<std::string> Covered, Bare;
  };
  const std::vector<Row> rows = {
      {"HEADLESS-2", {"HEADLESS-2"}, {"HEADLESS-1"}},
      {nullptr, {"HEADLESS-1", "HEADLESS-2"}, {}},
  };
  std::string socketPath;
  for (const auto& [name, value] : sway.ClientEnv()) {
    if (name == "WAYLAND_DISPLAY") socketPath = sway.Folder() + "/" + value;
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name ? row.Name : "every output");
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);  // inherited by the run
    ASSERT_GE(connection, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EnvList env = With(sway.ClientEnv(), WallpaperStore(sway));
    env = With(env, {{"WAYLAND_DISPLAY", ""},
                     {"WAYLAND_SOCKET", std::to_string(connection)},
                     {"SWAYLOCK_PLUGIN_OUTPUT_NAME", row.Name ? row.Name : ""}});
    const std::string out = Fresh(sway.Folder() + "/plugin.out");
    ChildProcess plugin(Host, {"--layer", "background"}, env, out);
    close(connection);
    for (const std::string& output : row.Covered) {
      SCOPED_TRACE(output);
      const Look look = WaitForButterflies(sway, output, sway.Folder() + "/shot.png", 40.0);
      EXPECT_TRUE(ShowsButterfliesOverPattern(look)) << Describe(look) << "\n" << ReadText(out);
    }
    for (const std::string& output : row.Bare) {
      SCOPED_TRACE(output);
      RunToEnd("grim", {"-o", output, sway.Folder() + "/bare.png"}, sway.ClientEnv());
      const Look look = LookAt(sway.Folder() + "/bare.png");
      EXPECT_LT(look.PatternShare, 0.5) << "covered against the locker's wish: " << Describe(look);
    }
    kill(plugin.Pid(), SIGTERM);
    EXPECT_EQ(plugin.Wait(10.0), 0) << ReadText(out);
    EXPECT_EQ(SummaryLines(ReadText(out)), static_cast<int>(row.Covered.size())) << ReadText(out);
  }
}

// An output made during the run is covered at once (the time is printed,
// not judged: the machine may be busy).
TEST(LayerRun, AnOutputAddedDuringTheRunIsCovered) {
  HeadlessSway sway(1);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const std::string out = Fresh(sway.Folder() + "/layer.out");
  ChildProcess layer(Host, {"--layer", "background", "--module", FakeModule}, sway.ClientEnv(),
                     out);
  ASSERT_TRUE(WaitForText(out, Drawn, 30.0, 5)) << ReadText(out);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunToEnd("swaymsg", {"create_output"}, sway.ClientEnv()), 0);
  EXPECT_TRUE(FakeDrawsOn(sway, "HEADLESS-2", 30.0)) << ReadText(out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "the new output showed the run's frame " << seconds << " s after create_output\n";
  EXPECT_NE(ReadText(out).find("gossamire: covering HEADLESS-2"), std::string::npos);
  kill(layer.Pid(), SIGTERM);
  EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
  EXPECT_EQ(Count(ReadText(out), Ended), 2) << ReadText(out);
}

// An output that goes away, or whose surface the compositor closes, ends
// its own module copy alone; one that comes back is covered again.
TEST(LayerRun, AnOutputThatGoesOrIsClosedEndsOnlyItsOwnSaver) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  struct Row {
    const char* Command;
    const char* Said;
    const char* ComeBack;  // the command that brings it back, or null
  };
  const std::vector<Row> rows = {
      {"close 2", "gossamire: HEADLESS-2 ended: closed by the compositor", nullptr},
      {"remove 2", "gossamire: HEADLESS-2 ended: the output went away", "add 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Command);
    const std::string out = Fresh(sway.Folder() + "/layer.out");
    const std::string commands = Fresh(sway.Folder() + "/meddle");
    ChildProcess layer(Host, {"--layer", "background", "--module", FakeModule}, MeddledEnv(sway, commands), out);
    ASSERT_TRUE(WaitForText(out, "gossamire: covering HEADLESS-2", 30.0)) << ReadText(out);
    ASSERT_TRUE(WaitForText(out, Drawn, 30.0, 10)) << ReadText(out);
    Meddle(commands, row.Command);
    ASSERT_TRUE(WaitForText(out, row.Said, 20.0)) << ReadText(out);
    EXPECT_EQ(Count(ReadText(out), Ended), 1) << ReadText(out);
    // The other output is still drawn.
    EXPECT_TRUE(DrawsMore(out, Count(ReadText(out), Drawn))) << ReadText(out);
    EXPECT_EQ(layer.Wait(0.0), -2) << ReadText(out);
    if (row.ComeBack) {
      Meddle(commands, row.ComeBack);
      EXPECT_TRUE(WaitForText(out, "gossamire: covering HEADLESS-2", 20.0, 2)) << ReadText(out);
    }
    kill(layer.Pid(), SIGTERM);
    EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
    EXPECT_EQ(Count(ReadText(out), Ended), row.ComeBack ? 3 : 2) << ReadText(out);
  }
}

// With every output gone, or every surface under a full-screen window (the
// compositor then sends no frame callbacks), the run draws nothing and uses
// under 2 % of a core over 5 s; the frames come back with an output.
TEST(LayerRun, WithNothingSeenItRestsAndDrawsAgainWhenAnOutputIsBack) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  struct Row {
    const char* Name;
    bool Cover;  // full-screen windows; otherwise both outputs removed
  };
  for (const Row& row : {Row{"every output gone", false}, Row{"every output covered", true}}) {
    SCOPED_TRACE(row.Name);
    const std::string out = Fresh(sway.Folder() + "/layer.out");
    const std::string commands = Fresh(sway.Folder() + "/meddle");
    ChildProcess layer(Host, {"--layer", "background", "--module", FakeModule}, MeddledEnv(sway, commands), out);
    ASSERT_TRUE(WaitForText(out, Drawn, 30.0, 10)) << ReadText(out);
    std::unique_ptr<ChildProcess> window;
    const std::string windowOut = Fresh(sway.Folder() + "/window.out");
    if (row.Cover) {
      window = std::make_unique<ChildProcess>(
          Host, std::vector<std::string>{"--wayland", "--module", FakeModule}, sway.ClientEnv(),
          windowOut);
      ASSERT_TRUE(WaitForText(windowOut, Drawn, 30.0, 10)) << ReadText(windowOut);
    } else {
      Meddle(commands, "remove 1");
      ASSERT_TRUE(WaitForText(out, "HEADLESS-1 ended", 20.0)) << ReadText(out);
      Meddle(commands, "remove 2");
      ASSERT_TRUE(WaitForText(out, "HEADLESS-2 ended", 20.0)) << ReadText(out);
    }
    // A frame asked for before the cover may still come.
    usleep(500 * 1000);
    const int drawn = Count(ReadText(out), Drawn);
    const long before = CpuTicks(layer.Pid());
    sleep(5);
    const long used = CpuTicks(layer.Pid()) - before;
    std::cout << row.Name << ": " << used << " ticks of " << 5 * ticksPerSecond << " in 5 s\n";
    EXPECT_GE(before, 0);
    EXPECT_LT(used, 5 * ticksPerSecond / 50) << "2 % of a core over 5 s";
    EXPECT_EQ(Count(ReadText(out), Drawn), drawn) << "frames drawn while nothing is seen";
    if (row.Cover) {
      window->Stop();
    } else {
      Meddle(commands, "add 1");
    }
    EXPECT_TRUE(DrawsMore(out, drawn)) << ReadText(out);
    kill(layer.Pid(), SIGTERM);
    EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
  }
}

struct Ending {
  const char* Name;
  int Signal;  // 0: the compositor goes, and with it the connection
  const char* Said;
};

// Pointer motion, a click and a key leave the run alone; SIGTERM, SIGINT or
// the connection's end stop it, with EndStuff for each output.
TEST(LayerRun, InputDoesNotEndItAndEveryEndingRunsEndStuffForEachOutput) {
  const std::vector<Ending> endings = {
      {"SIGTERM", SIGTERM, nullptr},
      {"SIGINT", SIGINT, nullptr},
      {"the connection's end", 0, "gossamire: ended by the Wayland connection's end"},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.Name);
    auto sway = std::make_unique<HeadlessSway>(2);
    ASSERT_TRUE(sway->Running()) << "no headless sway: " << sway->Failure();
    // Outside the compositor's folder, which goes with it.
    char kept[] = "/tmp/gossamire-layer-XXXXXX";
    ASSERT_NE(mkdtemp(kept), nullptr);
    struct RemoveAtEnd {
      std::string Folder;
      ~RemoveAtEnd() { std::filesystem::remove_all(Folder); }
    } removeAtEnd{kept};
    const std::string out = std::string(kept) + "/layer.out";
    ChildProcess layer(Host, {"--layer", "background", "--module", FakeModule},
                       sway->ClientEnv(), out);
    ASSERT_TRUE(WaitForText(out, "gossamire: covering HEADLESS-2", 30.0)) << ReadText(out);
    ASSERT_TRUE(WaitForText(out, Drawn, 30.0, 10)) << ReadText(out);
    EXPECT_EQ(RunToEnd(Pointer, {"move", "60", "40"}, sway->ClientEnv()), 0);
    EXPECT_EQ(RunToEnd(Pointer, {"click"}, sway->ClientEnv()), 0);
    EXPECT_EQ(RunToEnd("wtype", {"-s", "300", "x"}, sway->ClientEnv()), 0);
    EXPECT_EQ(layer.Wait(1.0), -2) << "input ended the run\n" << ReadText(out);
    EXPECT_TRUE(DrawsMore(out, Count(ReadText(out), Drawn))) << ReadText(out);
    const auto start = std::chrono::steady_clock::now();
    if (ending.Signal) {
      kill(layer.Pid(), ending.Signal);
    } else {
      sway.reset();
    }
    EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
    std::cout << ending.Name << " ended the run in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
    const std::string text = ReadText(out);
    EXPECT_EQ(Count(text, Ended), 2) << text;
    if (ending.Said) {
      EXPECT_NE(text.find(ending.Said), std::string::npos) << text;
    }
  }
}

// The live wallpaper's rate follows the power source UPower names on the
// system bus (here a bus of the test's own): half the frames on battery
// (100 ms for the default 50), and nothing said on mains.
TEST(LayerRun, OnBatteryTheWallpaperDrawsHalfAsOften) {
  const struct {
    const char* OnBattery;  // fake_upower's answer
    bool Said;
  } rows[] = {{"true", true}, {"false", false}};
  HeadlessSway sway(1);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  SessionBus bus(sway.Folder(), "system_bus");
  ASSERT_TRUE(bus.Running()) << bus.Log();
  const EnvList system = {{"DBUS_SYSTEM_BUS_ADDRESS", bus.Address()}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("OnBattery ") + row.OnBattery);
    const std::string log = Fresh(sway.Folder() + "/upower.log");
    ChildProcess upower(FakeUpower, {row.OnBattery}, system, log);
    ASSERT_TRUE(WaitForText(log, "fake upower: ready", 20.0)) << ReadText(log);
    const std::string out = Fresh(sway.Folder() + "/battery.out");
    ChildProcess layer(Host, {"--layer", "background", "--module", FakeModule},
                       With(sway.ClientEnv(), system), out);
    ASSERT_TRUE(WaitForText(out, Drawn, 30.0, 5)) << ReadText(out);
    const std::string said = "gossamire: on battery: a frame at most every 100 ms";
    EXPECT_EQ(ReadText(out).find(said) != std::string::npos, row.Said) << ReadText(out);
    kill(layer.Pid(), SIGTERM);
    EXPECT_EQ(layer.Wait(10.0), 0) << ReadText(out);
    upower.Stop();
  }
}

}  // namespace
