// The frame driver against a fake export table: the calling order, the quit
// check after every call into the module, and the statistics, timed with the
// host's clocks or (as in Gossamire.scr) untimed and silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/frame_driver.h"

namespace {

// What the fake module and the fake host saw, in order.
std::vector<std::string> Calls;
std::string QuitIn;  // the call during which the fake module asks to quit
bool QuitPosted = false;
double Clock = 0.0;  // both fake clocks: each reading is a millisecond later

void Note(const std::string& call) {
  Calls.push_back(call);
  if (call == QuitIn) QuitPosted = true;
}

ModuleExports FakeExports() {
  ModuleExports exports;
  exports.SetEngineInfo = [](uint8_t, int32_t, int32_t, int32_t width, int32_t height, int32_t,
                             uint32_t, GossamireHandle window, int32_t) {
    Note("SetEngineInfo " + std::to_string(width) + "x" + std::to_string(height) + " " +
         std::to_string(window));
  };
  // Set-up takes two turns.
  exports.SetupStuff = []() -> uint8_t {
    Note("SetupStuff");
    return Calls.size() > 2 ? 1 : 0;
  };
  exports.UpdateStuff = [](double step) -> uint8_t {
    Note("UpdateStuff " + std::to_string(step));
    return 1;
  };
  exports.DrawStuff = [] { Note("DrawStuff"); };
  exports.EndStuff = [] { Note("EndStuff"); };
  return exports;
}

FrameDriverHooks FakeHooks() {
  FrameDriverHooks hooks;
  hooks.QuitRequested = [] { return QuitPosted; };
  hooks.QuitExitCode = []() -> int32_t { return 7; };
  hooks.ClearFrame = [] { Note("clear"); };
  return hooks;
}

double FakeSeconds() { return Clock += 0.001; }

class FrameDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    Calls.clear();
    QuitIn.clear();
    QuitPosted = false;
    Clock = 0.0;
    driver = FrameDriver{};
    driver.Api = &exports;
    driver.Hooks = FakeHooks();
  }

  // Engine info, set-up until done, then frames until the driver says stop
  // (at most three), and the end; the exit code.
  int Run() {
    SendEngineInfo(driver, 640, 480, 42);
    while (!driver.SetupDone) {
      if (!RunSetupTurn(&driver)) return FinishRun(&driver);
    }
    for (int frame = 0; frame < 3; ++frame) {
      if (!RunFrame(&driver, 0.25)) break;
    }
    return FinishRun(&driver);
  }

  ModuleExports exports = FakeExports();
  FrameDriver driver;
};

TEST_F(FrameDriverTest, CallsInOrderAndEndsAfterTheCallThatAskedToQuit) {
  const std::vector<std::string> full = {
      "SetEngineInfo 640x480 42", "SetupStuff", "SetupStuff",
      "UpdateStuff 0.250000", "clear", "DrawStuff",
      "UpdateStuff 0.250000", "clear", "DrawStuff",
      "UpdateStuff 0.250000", "clear", "DrawStuff", "EndStuff"};
  struct Row {
    const char* QuitIn;
    size_t CallsBeforeEnd;  // how much of full runs before EndStuff
    long Frames;            // frames counted as drawn
  };
  const Row rows[] = {
      {"", 12, 3},
      {"SetupStuff", 2, 0},
      {"UpdateStuff 0.250000", 4, 0},  // no clear, no DrawStuff after it
      {"DrawStuff", 6, 1},             // the frame drawn still counts
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("quit in: ") + row.QuitIn);
    SetUp();
    QuitIn = row.QuitIn;
    const int code = Run();
    std::vector<std::string> expected(full.begin(), full.begin() + row.CallsBeforeEnd);
    expected.push_back("EndStuff");
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(driver.Stats.Frames, row.Frames);
    const bool quit = row.QuitIn[0] != '\0';
    EXPECT_EQ(driver.Quit, quit);
    EXPECT_EQ(code, quit ? 7 : 0);
  }
}

TEST_F(FrameDriverTest, TimedFramesKeepTheirCpuTimeAndEndWithTheSummaryLine) {
  driver.Hooks.ThreadCpuSeconds = FakeSeconds;
  driver.Hooks.WallClockSeconds = FakeSeconds;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(driver.Stats.Frames, 3);
  // Each of UpdateStuff and DrawStuff spans one reading: 2 ms a frame.
  ASSERT_EQ(driver.Stats.CpuMilliseconds.size(), 3u);
  for (double ms : driver.Stats.CpuMilliseconds) EXPECT_NEAR(ms, 2.0, 1e-9);
  EXPECT_NEAR(driver.Stats.CpuSum, 6.0, 1e-9);
  EXPECT_GT(driver.Stats.WallSeconds, 0.0);
  EXPECT_EQ(out, FormatSummary(driver.Stats) + "\n");
}

TEST_F(FrameDriverTest, UntimedFramesAreCountedAndPrintNothing) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(driver.Stats.Frames, 3);
  EXPECT_TRUE(driver.Stats.CpuMilliseconds.empty());
  EXPECT_EQ(driver.Stats.CpuSum, 0.0);
}

}  // namespace
