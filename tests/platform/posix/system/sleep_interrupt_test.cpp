// The module's waits on Linux against a host that has caught a stop signal:
// this test program plays the host by exporting the interrupt hook.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace {

int32_t Interrupted = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t GossamireHostInterrupted() {
  return Interrupted;
}

namespace {

// A wait of ten minutes must not hold a host that is stopping; the alarm
// ends the test program if it does.
TEST(PlatformSleep, EndsAtOnceOnceTheHostIsStopping) {
  Interrupted = 1;
  alarm(30);
  const auto start = std::chrono::steady_clock::now();
  PlatformSleep(600000);
  const auto waited = std::chrono::steady_clock::now() - start;
  alarm(0);
  Interrupted = 0;
  EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
