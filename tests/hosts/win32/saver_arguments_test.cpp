// The Windows screensaver program's command line and frame cap: plain logic,
// checked here on every machine (the program itself runs under Wine).
#include <gtest/gtest.h>

#include "hosts/win32/frame_pacer.h"
#include "hosts/win32/saver_arguments.h"

namespace {

// Two pure functions are driven with tables of inputs and exact expected results: one turns a
// command line into a mode and a window handle, the other turns elapsed time into a wait. The rows
// share no state, so their order does not matter.
TEST(SaverArguments, FollowTheWindowsConventions) {
  struct Row {
    const char* Line;
    SaverMode Mode;
    uintptr_t Window;
  };
  // A null or blank line means the same as a bare /c. The handle is optional for /c but required
  // and nonzero for /p, and a colon with no digits after it is invalid. Rejected lines must also
  // leave Window at 0.
  const Row rows[] = {
      {"/s", SaverMode::Saver, 0},
      {"/S", SaverMode::Saver, 0},
      {"-s", SaverMode::Saver, 0},
      {"  /s  ", SaverMode::Saver, 0},
      {"", SaverMode::Configure, 0},
      {"   ", SaverMode::Configure, 0},
      {nullptr, SaverMode::Configure, 0},
      {"/c", SaverMode::Configure, 0},
      {"-C", SaverMode::Configure, 0},
      {"/c:1234", SaverMode::Configure, 1234},
      {"/C 1234", SaverMode::Configure, 1234},
      {"/c:", SaverMode::Invalid, 0},
      {"/p 655360", SaverMode::Preview, 655360},
      {"/P:42", SaverMode::Preview, 42},
      {"-p   42 ", SaverMode::Preview, 42},
      {"/p", SaverMode::Invalid, 0},
      {"/p 0", SaverMode::Invalid, 0},
      {"/p x42", SaverMode::Invalid, 0},
      {"/p 42x", SaverMode::Invalid, 0},
      {"/p 99999999999999999999999", SaverMode::Invalid, 0},
      {"/s 12", SaverMode::Invalid, 0},
      {"/saver", SaverMode::Invalid, 0},
      {"/x", SaverMode::Invalid, 0},
      {"s", SaverMode::Invalid, 0},
      {"/", SaverMode::Invalid, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line ? row.Line : "(none)");
    const SaverArguments parsed = ParseSaverArguments(row.Line);
    EXPECT_EQ(parsed.Mode, row.Mode);
    EXPECT_EQ(parsed.Window, row.Window);
  }
}

// 4294967295 is 2^32 - 1, above the signed 32-bit maximum of 2147483647, so parsing through a
// 32-bit int would lose it.
TEST(SaverArguments, TakeAHandleAsWideAsAPointer) {
  const SaverArguments parsed = ParseSaverArguments("/p 4294967295");
  EXPECT_EQ(parsed.Mode, SaverMode::Preview);
  EXPECT_EQ(parsed.Window, uintptr_t{4294967295u});
}

TEST(FramePacer, WaitsOutTheRestOfASixtiethAndNeverStartsEarly) {
  struct Row {
    // In seconds, whereas Wait is in whole milliseconds.
    double Since;
    uint32_t Wait;
  };
  // A negative time must not lengthen the wait: -1.0 would otherwise leave about 1017 ms, but one
  // frame's 17 is expected.
  const Row rows[] = {
      {0.0, 17},     // 16.67 ms, rounded up
      {0.010, 7},    // 6.67 ms
      {0.0166, 1},   // 0.07 ms
      {1.0 / 60.0, 0},
      {0.020, 0},
      {5.0, 0},
      {-1.0, 17},    // a clock that went back
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Since);
    EXPECT_EQ(MillisecondsToNextFrame(row.Since), row.Wait);
  }
}

}  // namespace
