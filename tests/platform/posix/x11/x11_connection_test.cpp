// Catching X errors around the module's requests: each connection sees only
// its own errors, catches may overlap, and the host's handler is the one in
// place before and after, called once for each error of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <stdlib.h>

#include "platform/posix/x11/x11_connection.h"
#include "tests/support/xvfb_suite.h"

namespace {

int HostErrors = 0;
int HostHandler(::Display*, XErrorEvent*) {
  ++HostErrors;
  return 0;
}

// A request that fails: mapping a window id that no client made.
void FailOnce(::Display* display) { XMapWindow(display, 0x7ffffff0); }

class X11ConnectionTest : public XvfbSuite<X11ConnectionTest> {
 public:
  static constexpr const char* kScreen = "320x240x24";

 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", ServerDisplay().c_str(), 1);
    host_ = XOpenDisplay(nullptr);
    ASSERT_NE(host_, nullptr);
    XSetErrorHandler(HostHandler);
    HostErrors = 0;
  }
  void TearDown() override {
    if (host_) XCloseDisplay(host_);
  }
  ::Display* host_ = nullptr;
};

TEST_F(X11ConnectionTest, OverlappingCatchesKeepTheHostsHandler) {
  struct Row {
    const char* Name;
    bool FirstFails, SecondFails;
    bool FirstEndsFirst;
  };
  for (const Row& row : {Row{"both fail, inner ends first", true, true, false},
                         Row{"only the outer fails, outer ends first", true, false, true},
                         Row{"only the inner fails, outer ends first", false, true, true}}) {
    SCOPED_TRACE(row.Name);
    HostErrors = 0;
    X11Connection outer, inner;
    ASSERT_NE(outer.Display(), nullptr);
    ASSERT_NE(inner.Display(), nullptr);
    outer.Catch();
    inner.Catch();
    if (row.FirstFails) FailOnce(outer.Display());
    if (row.SecondFails) FailOnce(inner.Display());
    // The host's own failing request while both catch: its handler, once.
    FailOnce(host_);
    XSync(host_, False);
    EXPECT_EQ(HostErrors, 1);
    if (row.FirstEndsFirst) {
      EXPECT_EQ(outer.Sync(), !row.FirstFails);
      EXPECT_EQ(inner.Sync(), !row.SecondFails);
    } else {
      EXPECT_EQ(inner.Sync(), !row.SecondFails);
      EXPECT_EQ(outer.Sync(), !row.FirstFails);
    }
    // Every catch has ended: the host's handler is back in place.
    EXPECT_EQ(XSetErrorHandler(HostHandler), &HostHandler);
    FailOnce(host_);
    XSync(host_, False);
    EXPECT_EQ(HostErrors, 2);
  }
}

TEST_F(X11ConnectionTest, ACatchAfterAFailureStartsClean) {
  X11Connection x;
  ASSERT_NE(x.Display(), nullptr);
  x.Catch();
  FailOnce(x.Display());
  EXPECT_FALSE(x.Sync());
  x.Catch();
  XNoOp(x.Display());
  EXPECT_TRUE(x.Sync());
  EXPECT_EQ(HostErrors, 0);
}

}  // namespace
