// The grab through the desktop portal, in a headless sway that denies the
// saver screen copy (a preloaded library hides it, as a sandbox would): the
// saver takes only the portal's own answer on its own request, reads only a
// regular file of its user, and removes that file and nothing else; with the
// real portal, every output shows the desktop.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"
#include "tests/support/wayland/screen_look.h"
#include "tests/support/wayland/session_bus.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakePortal = GOSSAMIRE_FAKE_PORTAL_PATH;
const std::string HideScreenCopy = GOSSAMIRE_HIDE_SCREENCOPY_PATH;

constexpr int NobodyId = 65534;
const Rgb ForgedColour{200, 40, 200};

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The share of the picture's pixels near the colour; -1 when it is unread.
double ShareNear(const std::string& png, Rgb colour) {
  int width = 0, height = 0, channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &width, &height, &channels, 3);
  if (!data) return -1.0;
  long near = 0;
  const long count = static_cast<long>(width) * height;
  for (long i = 0; i < count; ++i) {
    const unsigned char* p = data + i * 3;
    near += std::abs(p[0] - colour.R) < 40 && std::abs(p[1] - colour.G) < 40 &&
            std::abs(p[2] - colour.B) < 40;
  }
  stbi_image_free(data);
  return count ? static_cast<double>(near) / static_cast<double>(count) : -1.0;
}

// The saver's environment: the compositor, the bus, the settings, and no
// screen copy.
EnvList SaverEnv(const HeadlessSway& sway, const SessionBus& bus) {
  return With(sway.ClientEnv(), {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
                                 {"GOSSAMIRE_REGISTRY", WriteRegistry(sway.Folder())},
                                 {"LD_PRELOAD", HideScreenCopy}});
}

class FakePortalGrab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Sway = new HeadlessSway(1);
    if (!Sway->Running()) return;
    WriteSolid(Sway->Folder() + "/forged.png", ForgedColour);
    Background = ShowPatternBackground(*Sway);
  }
  static void TearDownTestSuite() {
    delete Background;
    delete Sway;
  }
  void SetUp() override {
    ASSERT_TRUE(Sway->Running()) << "no headless sway: " << Sway->Failure();
    ASSERT_TRUE(WaitForPattern(*Sway, {"HEADLESS-1"}));
  }
  // A fresh folder for one case's files, and a bus with the stand-in portal
  // started on it with these options (the picture and the folder follow).
  void StartPortal(const std::string& name, std::vector<std::string> options,
                   const std::string& picture) {
    Folder = Sway->Folder() + "/" + name;
    mkdir(Folder.c_str(), 0755);
    Bus = std::make_unique<SessionBus>(Folder, "bus");
    ASSERT_TRUE(Bus->Running()) << Bus->Log();
    options.push_back(picture);
    options.push_back(Folder);
    Portal = std::make_unique<ChildProcess>(FakePortal, options,
                                            EnvList{{"DBUS_SESSION_BUS_ADDRESS", Bus->Address()}},
                                            Folder + "/portal.log");
    ASSERT_TRUE(WaitForText(Folder + "/portal.log", "fake portal: ready", 10.0))
        << ReadText(Folder + "/portal.log");
  }
  void TearDown() override {
    Portal.reset();
    Bus.reset();
  }
  std::string PortalLog() const { return ReadText(Folder + "/portal.log"); }

  static HeadlessSway* Sway;
  static ChildProcess* Background;
  std::string Folder;
  std::unique_ptr<SessionBus> Bus;
  std::unique_ptr<ChildProcess> Portal;
};
HeadlessSway* FakePortalGrab::Sway = nullptr;
ChildProcess* FakePortalGrab::Background = nullptr;

// Another client of the bus answers first, on the very path of the request,
// with a picture of its own: the saver shows the portal's picture, removes
// the portal's file and leaves the other one alone.
TEST_F(FakePortalGrab, OnlyThePortalsOwnAnswerIsTaken) {
  StartPortal("forged", {"--forge", Sway->Folder() + "/forged.png"},
              Sway->Folder() + "/pattern.png");
  const std::string out = Folder + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv(*Sway, *Bus), out);
  const Look look = WaitForButterflies(*Sway, "HEADLESS-1", Folder + "/look.png", 40.0);
  EXPECT_TRUE(ShowsButterfliesOverPattern(look)) << Describe(look) << "\n" << PortalLog();
  EXPECT_NE(PortalLog().find("fake portal: forged -> "), std::string::npos) << PortalLog();
  EXPECT_TRUE(Exists(Folder + "/forged-1.png")) << "the forged picture was taken";
  EXPECT_FALSE(Exists(Folder + "/shot-1.png")) << "the portal's picture was left behind";
  kill(saver.Pid(), SIGTERM);
  EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
}

// The portal never answers; another client does: the saver waits its time,
// takes nothing and goes on without the grab.
TEST_F(FakePortalGrab, AnAnswerFromAnotherClientIsNotTakenWhenThePortalIsSilent) {
  StartPortal("silent", {"--silent", "--forge", Sway->Folder() + "/forged.png"},
              Sway->Folder() + "/pattern.png");
  const std::string out = Folder + "/saver.out";
  ChildProcess saver(Host, {"--wayland", "--frames", "3"}, SaverEnv(*Sway, *Bus), out);
  EXPECT_EQ(saver.Wait(40.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 1) << ReadText(out);
  EXPECT_NE(PortalLog().find("fake portal: forged -> "), std::string::npos) << PortalLog();
  EXPECT_TRUE(Exists(Folder + "/forged-1.png")) << "the forged picture was taken";
}

// A stop signal while the saver waits on the bus ends the run at once,
// through EndStuff: a portal that never returns from the call, and a bus
// that takes the connection and then says nothing.
TEST_F(FakePortalGrab, SigtermEndsTheWaitForAPortalThatNeverAnswers) {
  StartPortal("mute", {"--mute"}, Sway->Folder() + "/pattern.png");
  const std::string out = Folder + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv(*Sway, *Bus), out);
  ASSERT_TRUE(WaitForText(Folder + "/portal.log", "fake portal: Screenshot muted", 20.0))
      << PortalLog() << ReadText(out);
  kill(saver.Pid(), SIGTERM);
  // The call alone would hold the saver for its 5 s time-out.
  EXPECT_EQ(saver.Wait(3.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 1) << ReadText(out);
}

TEST_F(FakePortalGrab, SigtermEndsTheWaitForABusThatSaysNothing) {
  Folder = Sway->Folder() + "/mute-bus";
  mkdir(Folder.c_str(), 0755);
  const std::string socketPath = Folder + "/bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const std::string out = Folder + "/saver.out";
  EnvList env = With(Sway->ClientEnv(), {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socketPath},
                                         {"GOSSAMIRE_REGISTRY", WriteRegistry(Folder)},
                                         {"LD_PRELOAD", HideScreenCopy}});
  {
    ChildProcess saver(Host, {"--wayland"}, env, out);
    pollfd ready{listener, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20 * 1000), 1) << "the saver never came to the bus\n"
                                             << ReadText(out);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    usleep(300 * 1000);
    ASSERT_EQ(saver.Wait(0.0), -2) << ReadText(out);
    kill(saver.Pid(), SIGTERM);
    // Without a way out the connect waits for ever.
    EXPECT_EQ(saver.Wait(3.0), 0) << ReadText(out);
    EXPECT_EQ(SummaryLines(ReadText(out)), 1) << ReadText(out);
    close(peer);
  }
  close(listener);
}

// A portal that saves every picture to the same file and answers a moment
// later: the savers of two outputs, asking at once, would each find the
// file the other removed. One asks at a time, and both show the desktop.
TEST(FakePortalGrabTwoOutputs, EveryOutputGetsThePicture) {
  HeadlessSway sway(2);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const std::string pattern = sway.Folder() + "/pattern.png";
  WritePattern(pattern);
  ChildProcess swaybg("swaybg", {"-i", pattern, "-m", "stretch"}, sway.ClientEnv());
  ASSERT_TRUE(WaitForPattern(sway, {"HEADLESS-1", "HEADLESS-2"}));
  SessionBus bus(sway.Folder(), "bus");
  ASSERT_TRUE(bus.Running()) << bus.Log();
  const std::string log = sway.Folder() + "/portal.log";
  ChildProcess portal(FakePortal, {"--one-file", pattern, sway.Folder()},
                      {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}}, log);
  ASSERT_TRUE(WaitForText(log, "fake portal: ready", 10.0)) << ReadText(log);
  const std::string out = sway.Folder() + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv(sway, bus), out);
  for (const char* name : {"HEADLESS-1", "HEADLESS-2"}) {
    SCOPED_TRACE(name);
    const Look look = WaitForButterflies(sway, name, sway.Folder() + "/look.png", 40.0);
    EXPECT_TRUE(ShowsButterfliesOverPattern(look)) << Describe(look) << "\n" << ReadText(log);
  }
  EXPECT_TRUE(WaitForText(log, "Screenshot interactive=0", 1.0, 2)) << ReadText(log);
  EXPECT_FALSE(Exists(sway.Folder() + "/out.png")) << "the portal's picture was left behind";
  kill(saver.Pid(), SIGTERM);
  EXPECT_EQ(saver.Wait(15.0), 0) << ReadText(out);
}

struct Named {
  const char* Name;
  // Makes the file in the folder that the portal names; its path.
  std::function<std::string(const std::string& folder)> Make;
  std::vector<const char*> Removed;  // relative to the folder
  std::vector<const char*> Kept;
  bool NeedsRoot;
};

std::string CopyPattern(const std::string& folder, const char* name, bool toNobody) {
  const std::string path = folder + "/" + name;
  WritePattern(path);
  if (toNobody && chown(path.c_str(), NobodyId, NobodyId) != 0) return "";
  return path;
}

// Whatever the portal names, the saver finishes its set-up without hanging
// and removes the file only when it is a regular file of its user: a
// broken picture too, a link, a pipe or another's file never.
TEST_F(FakePortalGrab, OnlyARegularFileOfTheUserIsReadAndRemoved) {
  const bool root = geteuid() == 0;
  const std::vector<Named> rows = {
      {"a picture", [](const std::string& f) { return CopyPattern(f, "mine.png", false); },
       {"mine.png"}, {}, false},
      {"a broken picture",
       [](const std::string& f) {
         std::ofstream(f + "/broken.png") << "\x89PNG\r\n\x1a\n not a picture after all";
         return f + "/broken.png";
       },
       {"broken.png"}, {}, false},
      {"a link to another's picture",
       [](const std::string& f) {
         const std::string target = CopyPattern(f, "others.png", geteuid() == 0);
         if (symlink(target.c_str(), (f + "/link.png").c_str()) != 0) return std::string();
         return f + "/link.png";
       },
       {}, {"link.png", "others.png"}, false},
      {"a pipe",
       [](const std::string& f) {
         return mkfifo((f + "/pipe.png").c_str(), 0600) == 0 ? f + "/pipe.png" : "";
       },
       {}, {"pipe.png"}, false},
      {"another user's picture",
       [](const std::string& f) { return CopyPattern(f, "nobodys.png", true); }, {},
       {"nobodys.png"}, true},
  };
  int n = 0;
  for (const Named& row : rows) {
    SCOPED_TRACE(row.Name);
    if (row.NeedsRoot && !root) {
      printf("skipped \"%s\": only root can give a file to another user\n", row.Name);
      continue;
    }
    const std::string folder = Sway->Folder() + "/named-" + std::to_string(++n);
    mkdir(folder.c_str(), 0755);
    const std::string named = row.Make(folder);
    ASSERT_FALSE(named.empty()) << "cannot make the file";
    StartPortal("named-" + std::to_string(n), {"--as-is"}, named);
    const std::string out = Folder + "/saver.out";
    ChildProcess saver(Host, {"--wayland", "--frames", "3"}, SaverEnv(*Sway, *Bus), out);
    EXPECT_EQ(saver.Wait(30.0), 0) << "set-up did not finish\n" << ReadText(out);
    EXPECT_NE(PortalLog().find("Screenshot interactive=0"), std::string::npos) << PortalLog();
    for (const char* name : row.Removed) {
      EXPECT_FALSE(Exists(Folder + "/" + name)) << name << " was left behind";
    }
    for (const char* name : row.Kept) {
      EXPECT_TRUE(Exists(Folder + "/" + name)) << name << " was removed";
    }
    saver.Stop();
    TearDown();
  }
}

// The portal names another user's picture: the saver reads none of it. Its
// frames cover the desktop, and none shows that picture; the file stays.
TEST_F(FakePortalGrab, AnotherUsersPictureIsNeverShown) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string folder = Sway->Folder() + "/others";
  mkdir(folder.c_str(), 0755);
  const std::string picture = folder + "/others.png";
  WriteSolid(picture, ForgedColour);
  ASSERT_EQ(chown(picture.c_str(), NobodyId, NobodyId), 0);
  StartPortal("others-portal", {"--as-is"}, picture);
  const std::string out = Folder + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv(*Sway, *Bus), out);
  ASSERT_TRUE(WaitForText(Folder + "/portal.log", "Screenshot interactive=0", 20.0))
      << PortalLog() << ReadText(out);
  const std::string shot = Folder + "/look.png";
  Look look;
  for (int tries = 0; tries < 80; ++tries) {
    RunToEnd("grim", {"-o", "HEADLESS-1", shot}, Sway->ClientEnv());
    look = LookAt(shot);
    if (look.Loaded && look.PatternShare < 0.5) break;
    usleep(500 * 1000);
  }
  ASSERT_LT(look.PatternShare, 0.5) << "the saver never covered the desktop\n"
                                    << Describe(look) << "\n" << ReadText(out);
  // A few frames more: a picture that came late would show by now.
  double shown = 0.0;
  for (int i = 0; i < 4; ++i) {
    usleep(250 * 1000);
    RunToEnd("grim", {"-o", "HEADLESS-1", shot}, Sway->ClientEnv());
    shown = std::max(shown, ShareNear(shot, ForgedColour));
  }
  EXPECT_LT(shown, 0.05) << "another user's picture is shown";
  EXPECT_TRUE(Exists(picture)) << "another user's picture was removed";
  kill(saver.Pid(), SIGTERM);
  EXPECT_EQ(saver.Wait(10.0), 0) << ReadText(out);
}

// The real desktop portal (xdg-desktop-portal with its wlroots backend,
// which takes the picture with grim) on a bus of the test's own, in a sway
// with this many outputs: every output's saver shows the desktop, and the
// portal's file is gone afterwards.
void ExpectEveryOutputShowsTheDesktop(int outputs) {
  for (const char* program : {"/usr/libexec/xdg-desktop-portal",
                              "/usr/libexec/xdg-desktop-portal-wlr",
                              "/usr/libexec/xdg-desktop-portal-gtk", "/usr/bin/pipewire",
                              "/usr/bin/grim"}) {
    if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is not installed";
  }
  // The portal writes /tmp/out.png for whoever asks; one left behind (by a
  // run that was killed) makes grim fail. These tests hold it alone.
  const std::string shared = "/tmp/out.png";
  unlink(shared.c_str());
  ASSERT_FALSE(Exists(shared)) << shared << " is in the way";
  HeadlessSway sway(outputs);
  ASSERT_TRUE(sway.Running()) << "no headless sway: " << sway.Failure();
  const std::string pattern = sway.Folder() + "/pattern.png";
  WritePattern(pattern);
  ChildProcess swaybg("swaybg", {"-i", pattern, "-m", "stretch"}, sway.ClientEnv());
  std::vector<std::string> names;
  for (int i = 1; i <= outputs; ++i) names.push_back("HEADLESS-" + std::to_string(i));
  ASSERT_TRUE(WaitForPattern(sway, names));
  // What the bus starts on demand (the portal, its backends, grim) sees the
  // compositor; no accessibility bus, no gvfs.
  const EnvList services = With(sway.ClientEnv(), {{"XDG_CURRENT_DESKTOP", "sway"},
                                                   {"HOME", sway.Folder()},
                                                   {"NO_AT_BRIDGE", "1"},
                                                   {"GTK_A11Y", "none"},
                                                   {"GIO_USE_VFS", "local"}});
  ChildProcess pipewire("pipewire", {}, services, sway.Folder() + "/pipewire.log");
  SessionBus bus(sway.Folder(), "bus", services);
  ASSERT_TRUE(bus.Running()) << bus.Log();
  const std::string out = sway.Folder() + "/saver.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv(sway, bus), out);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Look look = WaitForButterflies(sway, name, sway.Folder() + "/look.png", 40.0);
    EXPECT_TRUE(ShowsButterfliesOverPattern(look))
        << Describe(look) << "\n" << ReadText(out) << bus.Log();
  }
  EXPECT_FALSE(Exists(shared)) << "the portal's picture was left behind";
  kill(saver.Pid(), SIGTERM);
  EXPECT_EQ(saver.Wait(15.0), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), outputs) << ReadText(out);
}

TEST(RealPortalGrab, OneOutputShowsTheDesktop) { ExpectEveryOutputShowsTheDesktop(1); }

TEST(RealPortalGrab, EachOfTwoOutputsShowsTheDesktop) { ExpectEveryOutputShowsTheDesktop(2); }

}  // namespace
