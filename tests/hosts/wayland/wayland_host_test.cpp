// The host's Wayland mode end to end, in a headless sway of the test's own:
// the saver covers every output with butterflies over a grab of the desktop,
// and input, the compositor or SIGTERM ends it, always through EndStuff.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "module/gossamire.h"
#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"
#include "tests/support/wayland/screen_look.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;
const std::string Pointer = GOSSAMIRE_WAYLAND_POINTER_PATH;
const std::string FakePortal = GOSSAMIRE_FAKE_PORTAL_PATH;

class WaylandHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Sway = new HeadlessSway(1); }
  static void TearDownTestSuite() {
    delete Sway;
    Sway = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(Sway->Running()) << "no headless sway: " << Sway->Failure();
  }
  static HeadlessSway* Sway;
};
HeadlessSway* WaylandHost::Sway = nullptr;

TEST_F(WaylandHost, ButterfliesFlyOverTheGrabbedDesktopUntilAClick) {
  const std::string pattern = Sway->Folder() + "/pattern.png";
  WritePattern(pattern);
  auto swaybg = std::make_unique<ChildProcess>(
      "swaybg", std::vector<std::string>{"-i", pattern, "-m", "stretch"}, Sway->ClientEnv());
  ASSERT_TRUE(WaitForPattern(*Sway, {"HEADLESS-1"}));
  const std::string out = Sway->Folder() + "/saver.out";
  const EnvList env =
      With(Sway->ClientEnv(), {{GOSSAMIRE_REGISTRY_VARIABLE, WriteRegistry(Sway->Folder())}});
  ChildProcess saver(Host, {"--wayland"}, env, out);
  const std::string shot = Sway->Folder() + "/shot.png";
  Look look = WaitForButterflies(*Sway, "HEADLESS-1", shot, 40.0);
  EXPECT_TRUE(ShowsButterfliesOverPattern(look))
      << "pattern share " << look.PatternShare << ", other pixels " << look.Foreign
      << "; top-left pixel " << look.TopLeftPixel.R << "," << look.TopLeftPixel.G << ","
      << look.TopLeftPixel.B << "\n" << ReadText(out);
  // With the desktop picture gone, the saver still shows it: it is the grab
  // the saver took, not the desktop seen through the surface.
  swaybg.reset();
  usleep(500 * 1000);
  look = WaitForButterflies(*Sway, "HEADLESS-1", shot, 5.0);
  EXPECT_TRUE(ShowsButterfliesOverPattern(look)) << "pattern share " << look.PatternShare;
  EXPECT_EQ(RunToEnd(Pointer, {"click"}, Sway->ClientEnv()), 0);
  EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("gossamire: ended by button"), std::string::npos) << text;
  EXPECT_EQ(SummaryLines(text), 1) << text;
}

struct Ending {
  const char* Name;
  std::vector<std::string> Program;  // run beside the saver; empty: SIGTERM
  const char* Reason;                // the "ended by" text, or null
};

// Every way the saver ends goes through EndStuff with the context current
// and exits with 0; a small nudge of the pointer does not end it.
TEST_F(WaylandHost, InputTheCompositorOrSigtermEndTheSaverThroughEndStuff) {
  const std::vector<Ending> endings = {
      // wtype's keyboard is new to the seat: the saver takes it up before
      // the key comes, as it would a keyboard plugged in.
      {"key", {"wtype", "-s", "500", "x"}, "key"},
      {"click", {Pointer, "click"}, "button"},
      {"scroll", {Pointer, "scroll"}, "scroll"},
      {"motion", {Pointer, "move", "60", "40"}, "pointer motion"},
      {"compositor close", {"swaymsg", "[app_id=gossamire] kill"}, "closed by the compositor"},
      {"nudge, then SIGTERM", {Pointer, "move", "3", "2"}, nullptr},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.Name);
    const std::string out = Sway->Folder() + "/fake.out";
    ChildProcess saver(Host, {"--wayland", "--module", FakeModule}, Sway->ClientEnv(), out);
    // Frames come at the compositor's frame callbacks: after a few the
    // toplevel is on the screen; sway gives it the focus a moment later.
    ASSERT_TRUE(WaitForText(out, "fake: DrawStuff", 30.0, 5)) << ReadText(out);
    usleep(700 * 1000);
    std::vector<std::string> args(ending.Program.begin() + 1, ending.Program.end());
    EXPECT_EQ(RunToEnd(ending.Program[0], args, Sway->ClientEnv()), 0);
    if (!ending.Reason) {
      EXPECT_EQ(saver.Wait(1.5), -2) << "the nudge ended the saver\n" << ReadText(out);
      kill(saver.Pid(), SIGTERM);
    }
    EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
    const std::string text = ReadText(out);
    if (ending.Reason) {
      EXPECT_NE(text.find(std::string("gossamire: ended by ") + ending.Reason), std::string::npos)
          << text;
    }
    EXPECT_NE(text.find("fake: EndStuff context current"), std::string::npos) << text;
    saver.Stop();
  }
}

// A compositor that accepts the connection and never answers: the host waits
// for its first reply, and SIGTERM still ends the run at once, with exit
// code 0 (no module call was made, so there is no EndStuff to run).
TEST(WaylandHostStart, SigtermEndsTheWaitForASilentCompositor) {
  char folder[] = "/tmp/gossamire-silent-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string socketPath = std::string(folder) + "/wayland-silent";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const std::string out = std::string(folder) + "/saver.out";
  {
    ChildProcess saver(Host, {"--wayland", "--module", FakeModule},
                       {{"XDG_RUNTIME_DIR", folder}, {"WAYLAND_DISPLAY", "wayland-silent"},
                        {"DISPLAY", ""}},
                       out);
    // Connected and waiting: the compositor has taken the connection.
    pollfd ready{listener, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20 * 1000), 1) << "the saver never connected\n" << ReadText(out);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    usleep(300 * 1000);
    ASSERT_EQ(saver.Wait(0.0), -2) << "the saver ended before the signal\n" << ReadText(out);
    kill(saver.Pid(), SIGTERM);
    // Without a way out of the wait it never ends; with one it ends at once.
    EXPECT_EQ(saver.Wait(5.0), 0) << ReadText(out);
    EXPECT_EQ(ReadText(out).find("fake: SetupStuff"), std::string::npos) << ReadText(out);
    close(peer);
  }
  close(listener);
  std::filesystem::remove_all(folder);
}

// Under swayidle the saver starts when the seat has been idle and ends at
// the first input.
TEST_F(WaylandHost, SwayidleStartsTheSaverWhenIdleAndInputEndsIt) {
  const std::string out = Sway->Folder() + "/idle.out";
  const std::string code = Sway->Folder() + "/idle.code";
  const std::string command = "'" + Host + "' --wayland --module '" + FakeModule + "' > '" + out +
                              "' 2>&1; echo $? > '" + code + "'";
  ChildProcess swayidle("swayidle", {"timeout", "1", command}, Sway->ClientEnv());
  ASSERT_TRUE(WaitForText(out, "fake: DrawStuff", 30.0, 5)) << "the saver did not start";
  usleep(700 * 1000);
  EXPECT_EQ(RunToEnd(Pointer, {"click"}, Sway->ClientEnv()), 0);
  ASSERT_TRUE(WaitForText(code, "\n", 10.0)) << ReadText(out);
  swayidle.Stop();
  EXPECT_EQ(ReadText(code), "0\n");
  EXPECT_NE(ReadText(out).find("fake: EndStuff context current"), std::string::npos);
}

// Two outputs: one saver process each, butterflies on both, and one click
// ends them all.
TEST(WaylandHostTwoOutputs, EveryOutputShowsButterfliesAndOneClickEndsAll) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const std::string pattern = sway.Folder() + "/pattern.png";
  WritePattern(pattern);
  ChildProcess swaybg("swaybg", {"-i", pattern, "-m", "stretch"}, sway.ClientEnv());
  ASSERT_TRUE(WaitForPattern(sway, {"HEADLESS-1", "HEADLESS-2"}));
  const std::string out = sway.Folder() + "/saver.out";
  ChildProcess saver(Host, {"--wayland"},
                     With(sway.ClientEnv(),
                          {{GOSSAMIRE_REGISTRY_VARIABLE, WriteRegistry(sway.Folder())}}),
                     out);
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    SCOPED_TRACE(output);
    const Look look = WaitForButterflies(sway, output, sway.Folder() + "/shot.png", 40.0);
    EXPECT_TRUE(ShowsButterfliesOverPattern(look))
        << "pattern share " << look.PatternShare << ", other pixels " << look.Foreign;
  }
  EXPECT_EQ(RunToEnd(Pointer, {"click"}, sway.ClientEnv()), 0);
  EXPECT_EQ(saver.Wait(15.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 2) << ReadText(out);
}

// The processes named by "fake: ignoring SIGTERM in N" lines.
std::vector<pid_t> IgnoringSavers(const std::string& text) {
  std::vector<pid_t> pids;
  const std::string prefix = "fake: ignoring SIGTERM in ";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    pids.push_back(static_cast<pid_t>(std::atoi(text.c_str() + at + prefix.size())));
  }
  return pids;
}

// Two outputs whose savers ignore SIGTERM: the supervisor passes SIGTERM
// on, and a few seconds later kills and reaps those still there instead of
// waiting for them for ever.
TEST(WaylandHostTwoOutputs, SaversThatIgnoreSigtermAreKilledAfterAFewSeconds) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const std::string out = sway.Folder() + "/saver.out";
  ChildProcess saver(Host, {"--wayland", "--module", FakeModule},
                     With(sway.ClientEnv(), {{"FAKE_IGNORE_SIGTERM", "1"}}), out);
  ASSERT_TRUE(WaitForText(out, "fake: ignoring SIGTERM in", 30.0, 2)) << ReadText(out);
  const std::vector<pid_t> savers = IgnoringSavers(ReadText(out));
  ASSERT_EQ(savers.size(), 2u) << ReadText(out);
  // Whatever happens, none outlives the test (SIGTERM at the parent's death
  // does not end them either).
  struct KillAtEnd {
    std::vector<pid_t> Pids;
    ~KillAtEnd() {
      for (pid_t pid : Pids) kill(pid, SIGKILL);
    }
  } killAtEnd{savers};
  ASSERT_TRUE(WaitForText(out, "fake: DrawStuff", 30.0, 2)) << ReadText(out);
  kill(saver.Pid(), SIGTERM);
  // The grace is a few seconds; without one the supervisor never ends.
  EXPECT_EQ(saver.Wait(20.0), 0) << "the supervisor still waits\n" << ReadText(out);
  for (pid_t pid : savers) {
    EXPECT_NE(kill(pid, 0), 0) << "saver " << pid << " is still there";
  }
}

}  // namespace

namespace {

// Weston keeps screen copy to itself: the grab asks the desktop portal (here
// a stand-in on a session bus of the test's own), without a dialog, reads
// the picture the portal names and removes the file made for it. (Weston's
// headless screenshooter gives black frames here, so what the saver shows is
// checked in sway only; the picture takes the same road from here on.)
TEST(WaylandHostPortal, WithoutScreenCopyTheGrabTakesTheDesktopPortalsPicture) {
  char pattern[] = "/tmp/gossamire-weston-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  // Declared first, so it goes last, after every process that uses it.
  struct RemoveAtEnd {
    std::string Folder;
    ~RemoveAtEnd() { std::filesystem::remove_all(Folder); }
  } removeAtEnd{folder};
  ChildProcess weston("weston",
                      {"--backend=headless-backend.so", "--socket=wayland-1", "--idle-time=0",
                       "--width=" + std::to_string(OutputWidth),
                       "--height=" + std::to_string(OutputHeight)},
                      {{"XDG_RUNTIME_DIR", folder}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}},
                      folder + "/weston.log");
  ChildProcess bus("dbus-daemon",
                   {"--session", "--nofork", "--address=unix:path=" + folder + "/bus"}, {},
                   folder + "/bus.log");
  const EnvList env = {{"XDG_RUNTIME_DIR", folder},
                       {"WAYLAND_DISPLAY", "wayland-1"},
                       {"DISPLAY", ""},
                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder + "/bus"},
                       {GOSSAMIRE_REGISTRY_VARIABLE, WriteRegistry(folder)}};
  for (int i = 0; i < 200 && (access((folder + "/wayland-1").c_str(), F_OK) != 0 ||
                              access((folder + "/bus").c_str(), F_OK) != 0);
       ++i) {
    usleep(50 * 1000);
  }
  const std::string picture = folder + "/desktop.png";
  WritePattern(picture);
  ChildProcess portal(FakePortal, {picture, folder}, env, folder + "/portal.log");
  ASSERT_TRUE(WaitForText(folder + "/portal.log", "fake portal: ready", 10.0))
      << ReadText(folder + "/portal.log") << ReadText(folder + "/weston.log");
  const std::string out = folder + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, env, out);
  EXPECT_TRUE(WaitForText(folder + "/portal.log", "Screenshot interactive=0", 20.0))
      << ReadText(out);
  // The saver removes the portal's file once it has read the picture from
  // it: the answer reached it on the request's path and decoded.
  bool removed = false;
  for (int tries = 0; tries < 200 && !removed; ++tries) {
    removed = access((folder + "/shot-1.png").c_str(), F_OK) != 0;
    if (!removed) usleep(100 * 1000);
  }
  EXPECT_TRUE(removed) << "the portal's picture was not taken\n" << ReadText(out);
  // The frames go on after the grab.
  usleep(2000 * 1000);
  kill(saver.Pid(), SIGTERM);
  EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 1) << ReadText(out);
}

}  // namespace
