// The host program end to end: run as a child process against the real module
// and against a fake one that prints each call it receives.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "module/gossamire.h"
#include "tests/scene/species_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_suite.h"

#include <X11/Xlib.h>

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;
const std::string PartialModule = GOSSAMIRE_PARTIAL_MODULE_PATH;

const std::regex SummaryLine(
    "gossamire: (\\d+) frames, CPU per frame \\(UpdateStuff\\+DrawStuff\\) "
    "mean \\d+\\.\\d{3} ms, p95 \\d+\\.\\d{3} ms, \\d+\\.\\d frames/s");

// The frame count of the summary line, or -1 when there is none.
int SummaryFrames(const std::string& out) {
  for (const std::string& line : LinesStartingWith(out, "gossamire: ")) {
    std::smatch match;
    if (std::regex_match(line, match, SummaryLine)) return std::stoi(match[1]);
  }
  return -1;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A data folder with one small species and a registry store that points the
// module at it, inside dir: the environment of a run of the real module.
Env WithButterflyData(const TempFolder& dir) {
  const std::string data = dir.Folder() + "data/";
  std::filesystem::create_directories(data);
  const Bytes bytes = SpeciesBytes(WingedModel());
  WriteFile(data + "winged.bfly", std::string(bytes.begin(), bytes.end()));
  const std::string registry = dir.Folder() + "store.reg";
  WriteFile(registry, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                      "\"BFly Path\"=\"" + data + "\"\n");
  return {{GOSSAMIRE_REGISTRY_VARIABLE, registry}};
}

struct Image {
  int Width = 0, Height = 0, Channels = 0;
  std::vector<unsigned char> Pixels;  // RGB
};

bool LoadPng(const std::string& path, Image* image) {
  unsigned char* data = stbi_load(path.c_str(), &image->Width, &image->Height, &image->Channels, 3);
  if (!data) return false;
  image->Pixels.assign(data, data + image->Width * image->Height * 3);
  stbi_image_free(data);
  return true;
}

// Starts the host in the background with the arguments and the
// environment's overrides (an empty value unsets the variable); the test
// reads what it prints from the child's pipes.
std::unique_ptr<ChildProcess> StartHost(const std::vector<std::string>& args, const Env& env) {
  return std::make_unique<ChildProcess>(Host, args, ProcessOptions{env, "", true, -1});
}

TEST(HostRun, OffscreenRunsTheRealModuleAndWritesFrames) {
  TempFolder dir;
  const std::string out = dir.Folder() + "frame.png";
  Env env = WithButterflyData(dir);
  env.push_back({"DISPLAY", ""});
  ProcessResult r = RunProcess(Host, {"--size", "64x48", "--frames", "4", "--every", "2",
                                      "--out", out},
                               env);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("gossamire: module \"3D Gossamire Screensaver\" version 1.0 type 0 "
                       "flags 1 registry \"Gossamire\""),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(SummaryFrames(r.Out), 4) << r.Out;
  for (const std::string& path :
       {out, dir.Folder() + "frame-000002.png", dir.Folder() + "frame-000004.png"}) {
    SCOPED_TRACE(path);
    Image image;
    ASSERT_TRUE(LoadPng(path, &image));
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 48);
    EXPECT_EQ(image.Channels, 3);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Folder() + "frame-000001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.Folder() + "frame-000003.png"));
}

TEST(HostRun, FollowsTheCallingOrderAndWritesFramesTopRowFirst) {
  TempFolder dir;
  const std::string out = dir.Folder() + "f.png";
  ProcessResult r = RunProcess(Host,
                               {"--module", FakeModule, "--offscreen", "--size", "32x24",
                                "--frames", "2", "--step", "0.25", "--out", out},
                               {{"DISPLAY", ":0"}, {"FAKE_SETUP_CALLS", "3"}});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("module \"Fake Module\" version 2.5 type 7 flags 3 registry \"Fake\""),
            std::string::npos);
  const std::vector<std::string> want = {
      "fake: SetEngineInfo 32x24 flags 0 window none",
      "fake: SetupStuff more",
      "fake: SetupStuff more",
      "fake: SetupStuff done",
      "fake: UpdateStuff 0.2500",
      "fake: DrawStuff cleared yes",
      "fake: UpdateStuff 0.2500",
      "fake: DrawStuff cleared yes",
      "fake: EndStuff context current",
  };
  EXPECT_EQ(LinesStartingWith(r.Out, "fake: "), want) << r.Out;
  EXPECT_EQ(SummaryFrames(r.Out), 2);

  // The fake paints the top half red: the PNG's first row must be red.
  Image image;
  ASSERT_TRUE(LoadPng(out, &image));
  ASSERT_EQ(image.Width, 32);
  ASSERT_EQ(image.Height, 24);
  const unsigned char* top = &image.Pixels[0];
  const unsigned char* bottom = &image.Pixels[(23 * 32) * 3];
  EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(std::vector<int>(bottom, bottom + 3), (std::vector<int>{0, 0, 0}));
}

TEST(HostRun, QuitRequestEndsTheRunAfterTheCallThatMadeIt) {
  struct Row {
    const char* At;
    const char* Code;
    int ExitCode;
    std::vector<std::string> Calls;
    int Frames;
  };
  const std::vector<Row> rows = {
      // A quit before set-up is done is a failure, even with exit code 0.
      {"setup:1", "0", 1,
       {"SetEngineInfo 16x16 flags 0 window none", "SetupStuff more", "quit posted",
        "EndStuff context current"},
       0},
      {"setup:2", "0", 0,
       {"SetEngineInfo 16x16 flags 0 window none", "SetupStuff more", "SetupStuff done",
        "quit posted", "EndStuff context current"},
       0},
      {"draw:2", "0", 0,
       {"SetEngineInfo 16x16 flags 0 window none", "SetupStuff more", "SetupStuff done",
        "UpdateStuff 0.1000", "DrawStuff cleared yes", "UpdateStuff 0.1000",
        "DrawStuff cleared yes", "quit posted", "EndStuff context current"},
       2},
      {"update:2", "3", 3,
       {"SetEngineInfo 16x16 flags 0 window none", "SetupStuff more", "SetupStuff done",
        "UpdateStuff 0.1000", "DrawStuff cleared yes", "UpdateStuff 0.1000", "quit posted",
        "EndStuff context current"},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.At);
    ProcessResult r = RunProcess(
        Host, {"--module", FakeModule, "--size", "16x16", "--frames", "10", "--step", "0.1"},
        {{"DISPLAY", ""}, {"FAKE_SETUP_CALLS", "2"}, {"FAKE_QUIT_AT", row.At},
         {"FAKE_QUIT_CODE", row.Code}});
    EXPECT_EQ(r.ExitCode, row.ExitCode) << r.Err;
    std::vector<std::string> calls;
    for (const std::string& line : LinesStartingWith(r.Out, "fake: ")) calls.push_back(line.substr(6));
    EXPECT_EQ(calls, row.Calls) << r.Out;
    EXPECT_EQ(SummaryFrames(r.Out), row.Frames) << r.Out;
  }
}

TEST(HostRun, RefusesAModuleThatLacksExportsNamingEach) {
  ProcessResult r = RunProcess(Host, {"--module", PartialModule}, {{"DISPLAY", ""}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("lacks 2 of the 13 exports: DrawStuff, HandleInteractiveStuff"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Out.find("fake: "), std::string::npos) << "no export may be called";
  EXPECT_EQ(LinesStartingWith(r.Err, "gossamire: ").size(), 1u) << r.Err;
}

TEST(HostRun, RefusesAMissingModuleFile) {
  TempFolder dir;
  const std::string missing = dir.Folder() + "libgossamire.so";
  ProcessResult r = RunProcess(Host, {"--module", missing}, {{"DISPLAY", ""}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot load the module " + missing), std::string::npos) << r.Err;
  EXPECT_EQ(SummaryFrames(r.Out), -1);
}

TEST(HostRun, RefusesAnOutputFolderThatIsNotThereBeforeRunning) {
  TempFolder dir;
  ProcessResult r = RunProcess(
      Host, {"--module", FakeModule, "--out", dir.Folder() + "none/frame.png"}, {{"DISPLAY", ""}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot write into the folder of " + dir.Folder() + "none/frame.png"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Out.find("fake: SetupStuff"), std::string::npos);
}

TEST(HostRun, BareModuleNameIsLookedUpInTheCurrentFolderOnly) {
  // "libGL.so.1" exists in the system folders; the host must not pick it up.
  ProcessResult r = RunProcess(Host, {"--module", "libGL.so.1"}, {{"DISPLAY", ""}});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot load the module ./libGL.so.1"), std::string::npos) << r.Err;
}

TEST(HostRun, InvalidOptionsExitWithAOneLineReason) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--nope"}, {"--size", "10x0"}, {"--frames", "many"}}) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = RunProcess(Host, args, {{"DISPLAY", ""}});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(LinesStartingWith(r.Err, "gossamire: ").size(), 1u) << r.Err;
    EXPECT_TRUE(r.Out.empty());
  }
  ProcessResult help = RunProcess(Host, {"--help"}, {{"DISPLAY", ""}});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("--every K"), std::string::npos);
}

TEST(HostRun, SettingsRunsTheDialogOnly) {
  ProcessResult r = RunProcess(Host, {"--module", FakeModule, "--settings"}, {{"DISPLAY", ""}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(LinesStartingWith(r.Out, "fake: "), std::vector<std::string>{"fake: DisplayDialog 0 0 0"});
}

// A run that never began (the module quit during its set-up, as it does
// when its data folder is empty) or that did not write the output asked for
// fails, whatever code the module asked to quit with.
TEST(HostRun, SetupFailureOrAnUnwrittenOutputExitsNonZero) {
  TempFolder dir;
  Env env = WithButterflyData(dir);
  env.push_back({"DISPLAY", ""});
  std::filesystem::remove(dir.Folder() + "data/winged.bfly");
  struct Row {
    std::vector<std::string> Args;
    Env Extra;
    const char* Out;  // the output asked for, which must not be there
  };
  const std::vector<Row> rows = {
      {{"--size", "16x16", "--frames", "2", "--out"}, {}, "frame.png"},
      {{"--size", "16x16", "--frames", "2", "--out"}, {}, "frames.webp"},
      {{"--module", FakeModule, "--size", "16x16", "--frames", "2", "--out"},
       {{"FAKE_SETUP_CALLS", "2"}, {"FAKE_QUIT_AT", "setup:1"}, {"FAKE_QUIT_CODE", "0"}},
       "fake.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Out);
    std::vector<std::string> args = row.Args;
    args.push_back(dir.Folder() + row.Out);
    Env rowEnv = env;
    rowEnv.insert(rowEnv.end(), row.Extra.begin(), row.Extra.end());
    ProcessResult r = RunProcess(Host, args, rowEnv);
    EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
    EXPECT_NE(r.Err.find("gossamire: the module ended the run during its set-up"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("gossamire: no frame was drawn: " + dir.Folder() + row.Out +
                         " not written"),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.Folder() + row.Out));
  }
}

// --species takes the species' name or its file's name in any case; an
// unknown one is refused before the run with the names there are.
TEST(HostRun, SpeciesIsNamedByItsNameOrFileAndAnUnknownOneIsRefused) {
  TempFolder dir;
  Env env = WithButterflyData(dir);
  env.push_back({"DISPLAY", ""});
  const Bytes second = SpeciesBytes(WingedModel(), 1, "Second Kind");
  WriteFile(dir.Folder() + "data/other.bfly", std::string(second.begin(), second.end()));
  const std::vector<std::string> run = {"--offscreen", "--size", "16x16", "--frames", "1",
                                        "--count", "5", "--species"};
  for (const char* name : {"Test Kind", "second KIND", "winged", "WINGED.bfly", "Other",
                           "random"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args = run;
    args.push_back(name);
    ProcessResult r = RunProcess(Host, args, env);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(SummaryFrames(r.Out), 1) << r.Out;
  }
  // The XScreenSaver display mode refuses it the same way, before it needs
  // a display.
  const std::vector<std::string> hack = {"--root", "--species"};
  const std::vector<std::pair<const std::vector<std::string>*, const char*>> refused = {
      {&run, "Monarch"}, {&run, "Test"}, {&run, "winged.bf"}, {&hack, "Monarch"}};
  for (const auto& row : refused) {
    const std::string name = row.second;
    SCOPED_TRACE((*row.first)[0] + " " + name);
    std::vector<std::string> args = *row.first;
    args.push_back(name);
    ProcessResult r = RunProcess(Host, args, env);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("gossamire: no species '" + name + "' in " +
                         dir.Folder() + "data/; there are (name, file):"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("\n  Test Kind  winged.bfly"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("\n  Second Kind  other.bfly"), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << "refused before the module is loaded: " << r.Out;
  }
}

// Ctrl+C ends a run like a quit request: EndStuff, the summary, exit code 0.
TEST(HostRun, InterruptEndsTheRunCleanly) {
  const auto child = StartHost({"--module", FakeModule, "--offscreen", "--size", "16x16",
                                "--frames", "100000000"},
                               {{"DISPLAY", ""}});
  ASSERT_TRUE(child->Started());
  std::string text, errors;
  char buffer[4096];
  bool interrupted = false;
  for (ssize_t n; !interrupted && (n = read(child->OutFd(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
    if (!LinesStartingWith(text, "fake: DrawStuff").empty()) {
      kill(child->Pid(), SIGINT);
      interrupted = true;
    }
  }
  ASSERT_TRUE(child->Collect(&text, &errors, 60)) << text << errors;
  ASSERT_TRUE(interrupted) << text << errors;
  EXPECT_EQ(child->Wait(60), 0) << text << errors;
  const std::vector<std::string> calls = LinesStartingWith(text, "fake: ");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "fake: EndStuff context current");
  EXPECT_GT(SummaryFrames(text), 0);
}

// Window mode against an Xvfb server of its own on a free display.
class HostWindow : public XvfbSuite<HostWindow> {
 public:
  static constexpr const char* kScreen = "640x480x24";

 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Display = ServerDisplay();
  }
  std::string Display;
};

TEST_F(HostWindow, RunsTheRealModuleForFiveFrames) {
  TempFolder dir;
  Env env = WithButterflyData(dir);
  env.push_back({"DISPLAY", Display});
  ProcessResult r = RunProcess(Host, {"--frames", "5", "--size", "160x120"}, env);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("\"3D Gossamire Screensaver\""), std::string::npos);
  EXPECT_EQ(SummaryFrames(r.Out), 5) << r.Out;
}

TEST_F(HostWindow, PassesTheWindowAndClearsEveryFrame) {
  for (const std::vector<std::string>& size :
       {std::vector<std::string>{"--size", "120x90"}, {"--fullscreen"}}) {
    SCOPED_TRACE(size[0]);
    std::vector<std::string> args = {"--module", FakeModule, "--frames", "3", "--step", "0.5"};
    args.insert(args.end(), size.begin(), size.end());
    ProcessResult r = RunProcess(Host, args, {{"DISPLAY", Display}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string info = size[0] == "--fullscreen" ? "640x480" : "120x90";
    const std::vector<std::string> want = {
        "fake: SetEngineInfo " + info + " flags 0 window set",
        "fake: SetupStuff done",
        "fake: UpdateStuff 0.5000",
        "fake: DrawStuff cleared yes",
        "fake: UpdateStuff 0.5000",
        "fake: DrawStuff cleared yes",
        "fake: UpdateStuff 0.5000",
        "fake: DrawStuff cleared yes",
        "fake: EndStuff context current",
    };
    std::vector<std::string> calls = LinesStartingWith(r.Out, "fake: ");
    EXPECT_EQ(calls, want) << r.Out;
    EXPECT_EQ(SummaryFrames(r.Out), 3);
  }
}

}  // namespace

namespace {

TEST_F(HostWindow, EndsOnEscapeQAndCloseAndPassesANewSize) {
  struct Row {
    const char* Action;
    bool Ends;  // the run ends early rather than after the 30 frames
  };
  for (const Row& row : {Row{"key-q", true}, Row{"key-escape", true}, Row{"close", true},
                         Row{"resize", false}}) {
    SCOPED_TRACE(row.Action);
    ProcessResult r = RunProcess(
        Host, {"--module", FakeModule, "--frames", "30", "--size", "120x90", "--step", "0.01"},
        {{"DISPLAY", Display}, {"FAKE_X_ACTION", row.Action}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> calls = LinesStartingWith(r.Out, "fake: ");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "fake: EndStuff context current");
    const int frames = SummaryFrames(r.Out);
    if (row.Ends) {
      // The event arrives during frame 2; the loop sees it within a turn or two.
      EXPECT_GE(frames, 2);
      EXPECT_LE(frames, 5);
    } else {
      EXPECT_EQ(frames, 30);
      const std::string resized = "fake: SetEngineInfo 200x100 flags 0 window set";
      auto at = std::find(calls.begin(), calls.end(), resized);
      ASSERT_NE(at, calls.end()) << r.Out;
      EXPECT_EQ(std::count(calls.begin(), calls.end(), resized), 1);
      // Between frames: after a DrawStuff and before the next UpdateStuff.
      EXPECT_EQ(*(at - 1), "fake: DrawStuff cleared yes");
      EXPECT_EQ(*(at + 1), "fake: UpdateStuff 0.0100");
    }
  }
}

}  // namespace

namespace {

// The mapped top-level window of the given name and where it is; false when
// there is none.
bool FindWindow(Display* x, const char* wanted, int* left, int* top) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(x, children[i], &name) && name && std::string(name) == wanted &&
        XGetWindowAttributes(x, children[i], &attributes)) {
      *left = attributes.x;
      *top = attributes.y;
      found = true;
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// SIGTERM while set-up waits for the desktop to repaint after moving the
// window away for a screen grab: the run ends at once through EndStuff.
TEST_F(HostWindow, StopSignalDuringTheRepaintWaitEndsTheRun) {
  TempFolder dir;
  Env env = WithButterflyData(dir);
  std::ofstream(env[0].second, std::ios::app) << "\"BGType\"=dword:00000000\n";
  std::filesystem::create_directories(dir.Folder() + "Pictures");
  env.push_back({"DISPLAY", Display});
  env.push_back({"HOME", dir.Path().string()});
  const auto child = StartHost({"--size", "200x150"}, env);
  ASSERT_TRUE(child->Started());
  ::Display* x = XOpenDisplay(Display.c_str());
  ASSERT_NE(x, nullptr);
  // The window leaves the screen (to its own bottom-right corner) when the
  // wait begins.
  bool away = false;
  for (int tick = 0; tick < 1000 && !away; ++tick) {
    int left = 0, top = 0;
    away = FindWindow(x, "Gossamire", &left, &top) && left == 200 && top == 150;
    if (!away) usleep(5 * 1000);
  }
  XCloseDisplay(x);
  ASSERT_TRUE(away) << "the window never moved away for the grab";
  const auto signalled = std::chrono::steady_clock::now();
  kill(child->Pid(), SIGTERM);
  std::string text, errors;
  ASSERT_TRUE(child->Collect(&text, &errors, 60)) << text << errors;
  const int code = child->Wait(60);
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_EQ(code, 0) << text << errors;
  // The summary follows EndStuff; no frame: the run ended in set-up.
  EXPECT_EQ(SummaryFrames(text), 0) << text;
  // Generous for a loaded machine; the wait alone would add a second.
  EXPECT_LT(took, std::chrono::milliseconds(900));
}

}  // namespace
