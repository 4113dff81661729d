// The fatal message and the module's random generator.
#include <gtest/gtest.h>

#include "base/fatal.h"
#include "base/random.h"

namespace {
int QuitRequests = 0;
int LastExitCode = -1;
}  // namespace

// The host's quit hook, found by the module at run time.
extern "C" __attribute__((visibility("default"))) void GossamireHostPostQuit(int32_t code) {
  ++QuitRequests;
  LastExitCode = code;
}

TEST(FatalError, WritesTheCaptionAndAsksTheHostToQuit) {
  QuitRequests = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowFatalError("Unable to allocate memory!"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Unable to allocate memory!\n");
  EXPECT_EQ(QuitRequests, 1);
  EXPECT_EQ(LastExitCode, 0);
}

TEST(Random, ClassicRuntimeSequence) {
  // The C runtime's rand() after srand(1), and after srand(0).
  RandomSeed(1);
  const int seedOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int expected : seedOne) EXPECT_EQ(RandomNext(), expected);
  RandomSeed(0);
  const int seedZero[] = {38, 7719, 21238, 2437, 8855};
  for (int expected : seedZero) EXPECT_EQ(RandomNext(), expected);
}

TEST(Random, StaysInRange) {
  RandomSeed(0xDEADBEEF);
  for (int i = 0; i < 100000; ++i) {
    const int r = RandomNext();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, RandomMax);
  }
}
