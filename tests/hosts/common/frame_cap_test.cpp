// The window hosts' pacing: frames start a period apart, and a late frame
// starts the count afresh instead of letting later frames race to catch up.
// Frame starts lie in the past, so no call here sleeps.
#include <gtest/gtest.h>

#include "hosts/common/frame_cap.h"
#include "hosts/common/clocks.h"

TEST(FrameCap, OnTimeFramesStartOnePeriodApart) {
  const double t0 = WallClockSeconds() - 100.0;
  FrameCap cap;
  cap.Period = 0.03;
  RestartFrameCap(&cap, t0);
  WaitForNextFrame(&cap, t0);
  EXPECT_NEAR(cap.Next, t0 + 0.03, 1e-9);
  WaitForNextFrame(&cap, t0 + 0.03);
  EXPECT_NEAR(cap.Next, t0 + 0.06, 1e-9);
  // A frame that started early (the sleep ended a little sooner) keeps the beat.
  WaitForNextFrame(&cap, t0 + 0.0599);
  EXPECT_NEAR(cap.Next, t0 + 0.09, 1e-9);
}

TEST(FrameCap, ALateFrameStartsThePeriodsAfresh) {
  const double t0 = WallClockSeconds() - 100.0;
  FrameCap cap;
  cap.Period = 0.03;
  RestartFrameCap(&cap, t0);
  // Stopped for a second (SIGSTOP, a slow frame): the next frame may start
  // at once, and the one after a whole period later, not a burst of 33.
  WaitForNextFrame(&cap, t0 + 1.0);
  EXPECT_NEAR(cap.Next, t0 + 1.0, 1e-9);
  WaitForNextFrame(&cap, t0 + 1.0);
  EXPECT_NEAR(cap.Next, t0 + 1.03, 1e-9);
}

// A live wallpaper's period: the delay asked for, twice as long on battery.
TEST(FrameCap, WallpaperPeriodIsTheDelayAndTwiceItOnBattery) {
  struct Row {
    long DelayMicroseconds;
    bool OnBattery;
    double Want;
  };
  const Row rows[] = {
      {DefaultWallpaperDelayMicroseconds, false, 0.05},
      {DefaultWallpaperDelayMicroseconds, true, 0.1},
      {30000, false, 0.03},
      {30000, true, 0.06},
      {0, false, 0.0},
      {0, true, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.DelayMicroseconds) + (row.OnBattery ? " on battery" : ""));
    EXPECT_DOUBLE_EQ(WallpaperFramePeriod(row.DelayMicroseconds, row.OnBattery), row.Want);
  }
}
