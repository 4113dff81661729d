// The screen copy against a compositor that misbehaves, in a headless sway
// whose screen copy a preloaded library meddles in: a second buffer event
// with other measures is refused, not read by, and a stop signal ends the
// wait for a frame that never comes.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/wayland/headless_sway.h"
#include "tests/support/wayland/screen_look.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string Meddle = GOSSAMIRE_MEDDLE_SCREENCOPY_PATH;

class MeddledScreenCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Sway = new HeadlessSway(1);
    if (!Sway->Running()) return;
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
  static EnvList SaverEnv(const char* mode) {
    return With(Sway->ClientEnv(), {{"GOSSAMIRE_REGISTRY", WriteRegistry(Sway->Folder())},
                                    {"LD_PRELOAD", Meddle},
                                    {"MEDDLE_SCREENCOPY", mode}});
  }

  static HeadlessSway* Sway;
  static ChildProcess* Background;
};
HeadlessSway* MeddledScreenCopy::Sway = nullptr;
ChildProcess* MeddledScreenCopy::Background = nullptr;

// The mapping was sized from the first offer; the second asks for 1 GiB.
// Read by its measures, the copy would run far past the mapping.
TEST_F(MeddledScreenCopy, ASecondBufferEventThatChangesTheFrameIsRefused) {
  const std::string out = Sway->Folder() + "/second-buffer.out";
  ChildProcess saver(Host, {"--wayland", "--frames", "3"}, SaverEnv("second-buffer"), out);
  EXPECT_EQ(saver.Wait(40.0), 0) << ReadText(out);
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("meddle: second buffer event"), std::string::npos) << text;
  EXPECT_EQ(SummaryLines(text), 1) << text;
}

// The frame never becomes ready: the copy would wait for its whole time-out,
// and a stop signal meanwhile ends the run at once, through EndStuff.
TEST_F(MeddledScreenCopy, SigtermEndsTheWaitForAFrameThatNeverComes) {
  const std::string out = Sway->Folder() + "/hold-ready.out";
  ChildProcess saver(Host, {"--wayland"}, SaverEnv("hold-ready"), out);
  ASSERT_TRUE(WaitForText(out, "meddle: ready held back", 30.0)) << ReadText(out);
  kill(saver.Pid(), SIGTERM);
  // The copy alone would hold the saver for 3 s more.
  EXPECT_EQ(saver.Wait(1.5), 0) << ReadText(out);
  EXPECT_EQ(SummaryLines(ReadText(out)), 1) << ReadText(out);
}

}  // namespace
