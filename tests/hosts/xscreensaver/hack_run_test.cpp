// The display mode run by hand on an Xvfb server of the test's own: a stop
// signal during set-up, the image helper it runs, the grab under a saver that
// is not XScreenSaver, a fatal error, a window it was given, and the settings
// copy of a run that is killed.
#include <gtest/gtest.h>

// Before Xlib, whose macros (None, Success) would clash with its names.
#include "module/gossamire.h"
#include "tests/scene/species_bytes.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_suite.h"

namespace {

namespace fs = std::filesystem;

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;
// The module built to run the stand-in below in place of xscreensaver-getimage.
const std::string StandInModule = GOSSAMIRE_STAND_IN_MODULE_PATH;
const std::string StandInPath = GOSSAMIRE_STAND_IN_GETIMAGE_PATH;
// What the stand-in becomes when STAND_IN_PAINTER names it: a helper that
// paints the pixmap and succeeds.
const std::string Painter = GOSSAMIRE_PAINT_PIXMAP_PATH;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void WriteFile(const std::string& path, const std::string& content, bool executable = false) {
  std::ofstream(path, std::ios::binary) << content;
  if (executable) chmod(path.c_str(), 0755);
}

// The stand-in notes its own process and a child of its own and never
// finishes: only ending its whole process group ends both. With
// STAND_IN_PAINTER set it runs that program in its place.
void InstallStandIn() {
  fs::create_directories(fs::path(StandInPath).parent_path());
  const std::string temp = StandInPath + "." + std::to_string(getpid());
  WriteFile(temp,
            "#!/bin/sh\n"
            "if [ -n \"$STAND_IN_PAINTER\" ]; then exec \"$STAND_IN_PAINTER\" \"$@\"; fi\n"
            "sleep 600 &\n"
            "echo \"$$ $!\" >> \"$STAND_IN_PIDS\"\n"
            "wait\n",
            true);
  fs::rename(temp, StandInPath);  // tests running at once see a whole file
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z' ||
         text[paren + 2] == 'X';
}

bool WaitFor(const std::string& path, double seconds) {
  const double end = Now() + seconds;
  while (Now() < end) {
    if (!ReadText(path).empty()) return true;
    usleep(20 * 1000);
  }
  return false;
}

class HackRun : public XvfbSuite<HackRun> {
 public:
  static constexpr const char* kScreen = "640x480x24";

 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(temp_.Path().empty());
    x_ = XOpenDisplay(ServerDisplay().c_str());
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    for (pid_t pid : strays_) kill(pid, SIGKILL);
    if (x_) XCloseDisplay(x_);
  }

  // A store that points the module at a data folder: with one species, or
  // with none (a fatal error in set-up).
  std::string Store(bool species, const std::string& extra = "") {
    const std::string data = dir_ + "/data/";
    fs::create_directories(data);
    if (species) {
      const Bytes bytes = SpeciesBytes(WingedModel());
      WriteFile(data + "winged.bfly", std::string(bytes.begin(), bytes.end()));
    }
    // The default picture folder: without one the module never grabs.
    fs::create_directories(dir_ + "/Pictures");
    const std::string store = dir_ + "/store.reg";
    WriteFile(store, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                     "\"BFly Path\"=\"" + data + "\"\n" + extra);
    return store;
  }

  EnvList BaseEnv(const std::string& store) const {
    return {{"DISPLAY", ServerDisplay()},
            {GOSSAMIRE_REGISTRY_VARIABLE, store},
            {"XSCREENSAVER_WINDOW", ""},
            {"HOME", dir_},
            {"XDG_CONFIG_HOME", ""}};
  }

  Window MakeWindow(int x, int y, unsigned width, unsigned height) {
    const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, width, height, 0,
                                              0, BlackPixel(x_, DefaultScreen(x_)));
    // Not the window manager's to place (there is none, but be sure).
    XSetWindowAttributes set{};
    set.override_redirect = True;
    XChangeWindowAttributes(x_, window, CWOverrideRedirect, &set);
    XMapWindow(x_, window);
    XSync(x_, False);
    return window;
  }

  // What XScreenSaver's daemon leaves on the display while it runs: an
  // unmapped top-level window carrying its version.
  Window MakeDaemonWindow() {
    const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    const char version[] = "6.06";
    XChangeProperty(x_, window, XInternAtom(x_, "_SCREENSAVER_VERSION", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(version),
                    sizeof version - 1);
    XSync(x_, False);
    return window;
  }

  // The mapped top-level windows not made by this test, by name.
  std::set<std::string> OtherMappedWindows(Window mine) {
    std::set<std::string> names;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return names;
    // Windows come and go while the tree is walked (the saver's own closes
    // as the run ends): one gone between the query and the look is skipped,
    // not an X error that ends the test.
    XSync(x_, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (children[i] == mine || !XGetWindowAttributes(x_, children[i], &attributes) ||
          attributes.map_state != IsViewable) {
        continue;
      }
      char* name = nullptr;
      gone_ = false;
      if (!XFetchName(x_, children[i], &name)) {
        XSync(x_, False);
        if (gone_) continue;
      }
      names.insert(name ? name : "(no name)");
      if (name) XFree(name);
    }
    XSync(x_, False);
    XSetErrorHandler(previous);
    if (children) XFree(children);
    return names;
  }

  static int IgnoreXError(Display*, XErrorEvent* event) {
    if (event->error_code == BadWindow) gone_ = true;
    return 0;
  }
  static inline bool gone_ = false;

  // The window's pixels near the colour (0xRRGGBB) once they cover half of
  // it, or when the time is up or the host has ended: their count.
  size_t WaitForColour(ChildProcess& host, Window window, unsigned long colour, double seconds) {
    const int red = (colour >> 16) & 0xff, green = (colour >> 8) & 0xff, blue = colour & 0xff;
    size_t near = 0;
    const double end = Now() + seconds;
    while (Now() < end && host.Wait(0.2) == -2) {
      XImage* image = XGetImage(x_, window, 0, 0, 320, 240, AllPlanes, ZPixmap);
      if (!image) return 0;
      near = 0;
      for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
          if (std::abs(r - red) < 12 && std::abs(g - green) < 12 && std::abs(b - blue) < 12) {
            ++near;
          }
        }
      }
      XDestroyImage(image);
      if (near > 320 * 240 / 2) break;
    }
    return near;
  }

  TempFolder temp_;
  const std::string dir_ = temp_.Path().string();
  Display* x_ = nullptr;
  std::vector<pid_t> strays_;  // killed after the test whatever happened
};

// Under XScreenSaver the grab runs xscreensaver-getimage. A program of that
// name early on PATH is never run; a helper that hangs holds neither the
// run nor its own children once SIGTERM comes, and EndStuff still runs.
TEST_F(HackRun, StopSignalWhileTheImageHelperRunsEndsTheRunAndTheHelpersGroup) {
  InstallStandIn();
  const std::string onPath = dir_ + "/bin";
  fs::create_directories(onPath);
  WriteFile(onPath + "/xscreensaver-getimage", "#!/bin/sh\ntouch \"$PATH_FAKE_RAN\"\nexit 1\n",
            true);
  const Window saver = MakeWindow(0, 0, 320, 240);
  const Window daemon = MakeDaemonWindow();
  EnvList env = BaseEnv(Store(true));
  env.push_back({"XSCREENSAVER_WINDOW", std::to_string(saver)});
  env.push_back({"PATH", onPath + ":/usr/bin:/bin"});
  env.push_back({"PATH_FAKE_RAN", dir_ + "/path-fake-ran"});
  env.push_back({"STAND_IN_PIDS", dir_ + "/pids"});
  const std::string out = dir_ + "/out";
  ChildProcess host(Host, {"--root", "--module", StandInModule, "--backdrop", "grab"}, env, out);
  ASSERT_TRUE(WaitFor(dir_ + "/pids", 20.0)) << ReadText(out);
  pid_t helper = 0, child = 0;
  std::istringstream(ReadText(dir_ + "/pids")) >> helper >> child;
  ASSERT_GT(helper, 0);
  ASSERT_GT(child, 0);
  strays_ = {helper, child};

  const double signalled = Now();
  kill(host.Pid(), SIGTERM);
  const int code = host.Wait(3.0);
  const double took = Now() - signalled;
  ASSERT_NE(code, -2) << "still running 3 s after SIGTERM\n" << ReadText(out);
  EXPECT_EQ(code, 0) << ReadText(out);
  EXPECT_LT(took, 3.0);
  const std::string text = ReadText(out);
  // The summary follows EndStuff; no frame means set-up was still going on.
  EXPECT_NE(text.find("gossamire: 0 frames"), std::string::npos) << text;
  EXPECT_TRUE(Ended(helper)) << "the helper outlived the run";
  EXPECT_TRUE(Ended(child)) << "the helper's child outlived the run";
  EXPECT_FALSE(fs::exists(dir_ + "/path-fake-ran")) << "the helper was found through PATH";
  XDestroyWindow(x_, daemon);
}

// Whether the process ignores the signal, as /proc says.
bool Ignores(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
  }
  return false;
}

// A parent may leave SIGCHLD ignored for the saver, and the kernel then
// reaps its children itself. The helper's success still counts: what it
// painted becomes the backdrop, and SIGCHLD is ignored again afterwards.
TEST_F(HackRun, WithSigchldIgnoredTheGrabStillTakesTheHelpersPicture) {
  InstallStandIn();
  const Window saver = MakeWindow(0, 0, 320, 240);
  const Window daemon = MakeDaemonWindow();
  EnvList env = BaseEnv(Store(true));
  env.push_back({"XSCREENSAVER_WINDOW", std::to_string(saver)});
  env.push_back({"STAND_IN_PAINTER", Painter});
  env.push_back({"PAINT_COLOUR", "18a0e0"});
  const std::string out = dir_ + "/out";
  // bash ignores SIGCHLD and leaves it so for the host it becomes (dash
  // would set it back to the default).
  ChildProcess host("/bin/bash",
                    {"-c", "trap '' CHLD; exec \"$0\" \"$@\"", Host, "--root", "--module",
                     StandInModule, "--backdrop", "grab"},
                    env, out);
  const size_t painted = WaitForColour(host, saver, 0x18a0e0, 15.0);
  ASSERT_EQ(host.Wait(0.0), -2) << "the host ended\n" << ReadText(out);
  EXPECT_TRUE(Ignores(host.Pid(), SIGCHLD)) << "SIGCHLD was not ignored, or not again";
  EXPECT_EQ(host.Stop(3.0), 0) << ReadText(out);
  EXPECT_GT(painted, 320u * 240u / 2) << "the helper's picture is not the backdrop\n"
                                      << ReadText(out);
  XDestroyWindow(x_, daemon);
}

// A 24-bit BMP of one colour.
std::string SolidBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + static_cast<uint32_t>(row * height);
  std::string bmp(size, '\0');
  auto put = [&bmp](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4), put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
      bmp[at] = static_cast<char>(blue), bmp[at + 1] = static_cast<char>(green);
      bmp[at + 2] = static_cast<char>(red);
    }
  }
  return bmp;
}

// MATE's saver also names its window in XSCREENSAVER_WINDOW, but no
// XScreenSaver daemon runs and xscreensaver-getimage has no desktop to give
// (it paints a test card). There the grab fails at once without the helper,
// and the wallpaper is shown instead.
TEST_F(HackRun, WithoutXScreenSaversDaemonTheGrabGivesWayToTheWallpaper) {
  InstallStandIn();
  const std::string wallpaper = dir_ + "/wallpaper.bmp";
  WriteFile(wallpaper, SolidBmp(16, 16, 0xe0, 0x70, 0x10));
  const Window saver = MakeWindow(0, 0, 320, 240);
  EnvList env = BaseEnv(Store(true, "\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                                    "\"Wallpaper\"=\"" + wallpaper + "\"\n"));
  env.push_back({"XSCREENSAVER_WINDOW", std::to_string(saver)});
  env.push_back({"STAND_IN_PIDS", dir_ + "/pids"});
  const std::string out = dir_ + "/out";
  ChildProcess host(Host, {"--root", "--module", StandInModule, "--backdrop", "grab"}, env, out);
  // Set-up and the first frames come within this time on any machine that
  // runs the saver at all; the helper would hold set-up for 20 seconds.
  const size_t wallpaperPixels = WaitForColour(host, saver, 0xe07010, 10.0);
  EXPECT_EQ(host.Stop(3.0), 0) << ReadText(out);
  EXPECT_GT(wallpaperPixels, 320u * 240u / 2) << "the wallpaper is not the backdrop\n"
                                                 << ReadText(out);
  EXPECT_FALSE(fs::exists(dir_ + "/pids")) << "xscreensaver-getimage ran";
}

// A fatal error in set-up (no species) under a covering saver: the message
// goes to standard error and the run ends, with no box left on the screen.
TEST_F(HackRun, AFatalErrorEndsTheRunWithoutAMessageBox) {
  const std::string out = dir_ + "/out";
  ChildProcess host(Host, {"--window", "--size", "160x120", "--backdrop", "folder", "--folder",
                           dir_},
                    BaseEnv(Store(false)), out);
  std::set<std::string> seen;
  int code = -2;
  const double end = Now() + 20.0;
  while (code == -2 && Now() < end) {
    for (const std::string& name : OtherMappedWindows(0)) seen.insert(name);
    code = host.Wait(0.02);
  }
  const std::string text = ReadText(out);
  ASSERT_NE(code, -2) << "the run did not end by itself\n" << text;
  // A run that ends in its set-up failed, though the module asks with 0.
  EXPECT_EQ(code, 1) << text;
  EXPECT_NE(text.find("Error!: Unable to allocate memory!"), std::string::npos) << text;
  EXPECT_NE(text.find("gossamire: the module ended the run during its set-up"), std::string::npos)
      << text;
  seen.erase("Gossamire");
  EXPECT_TRUE(seen.empty()) << "another window was shown: " << *seen.begin();
}

// A window named by --window-id belongs to whoever made it: the grab's move
// out of the way (and back) must leave it where it is.
TEST_F(HackRun, AWindowGivenByIdIsNeverMoved) {
  const Window given = MakeWindow(30, 40, 200, 150);
  const std::string out = dir_ + "/out";
  ChildProcess host(Host, {"--window-id", std::to_string(given), "--backdrop", "grab"},
                    BaseEnv(Store(true)), out);
  // Set-up, the frames that follow a grab and the move back come within
  // this time on any machine that runs the saver at all.
  std::set<std::pair<int, int>> places;
  const double end = Now() + 2.5;
  while (Now() < end && host.Wait(0.02) == -2) {
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x_, given, &attributes));
    places.insert({attributes.x, attributes.y});
  }
  EXPECT_EQ(host.Stop(3.0), 0) << ReadText(out);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x_, given, &attributes));
  places.insert({attributes.x, attributes.y});
  const std::string text = ReadText(out);
  ASSERT_NE(text.find(" frames, CPU per frame"), std::string::npos) << text;
  // Frames drawn: the third after a grab is where a moved window goes back.
  EXPECT_EQ(text.find("gossamire: 0 frames"), std::string::npos) << text;
  EXPECT_EQ(places, (std::set<std::pair<int, int>>{{30, 40}}));
}

// The copy of the settings a run is given on its command line vanishes with
// the run, even one that is killed while setting up.
TEST_F(HackRun, AKilledRunLeavesNoSettingsCopyBehind) {
  const std::string tmp = dir_ + "/tmp", runtime = dir_ + "/runtime";
  fs::create_directories(tmp);
  fs::create_directories(runtime);
  EnvList env = BaseEnv(Store(true));
  env.push_back({"TMPDIR", tmp});
  env.push_back({"XDG_RUNTIME_DIR", runtime});
  env.push_back({"FAKE_SETUP_CALLS", "1000"});
  env.push_back({"FAKE_SETUP_PAUSE_MS", "50"});
  const std::string out = dir_ + "/out";
  ChildProcess host(Host, {"--window", "--module", FakeModule, "--count", "10", "--speed", "30"},
                    env, out);
  ASSERT_TRUE(WaitForText(out, "fake: SetupStuff more", 10.0)) << ReadText(out);
  kill(host.Pid(), SIGKILL);
  EXPECT_EQ(host.Wait(5.0), -1);
  for (const std::string& folder : {tmp, runtime}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

}  // namespace
