// A test suite whose tests share one X server: started before the suite's
// first test with the screen the suite names (Suite::kScreen, e.g.
// "640x480x24"), ended after its last. Its SetUp skips the test when Xvfb is
// not installed and fails it when the server did not start; a suite's own
// SetUp calls it first and returns when it skipped or failed:
//   XvfbSuite::SetUp();
//   if (IsSkipped() || HasFatalFailure()) return;
#ifndef GOSSAMIRE_TESTS_SUPPORT_XVFB_SUITE_H
#define GOSSAMIRE_TESTS_SUPPORT_XVFB_SUITE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/xvfb.h"

template <class Suite>
class XvfbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access("/usr/bin/Xvfb", X_OK) == 0) server_ = new Xvfb(Suite::kScreen);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
  }
  static const std::string& ServerDisplay() { return server_->Display(); }

 private:
  static Xvfb* server_;
};

template <class Suite>
Xvfb* XvfbSuite<Suite>::server_ = nullptr;

#endif
