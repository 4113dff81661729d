// The screen grab and the saver window's moves on a private X server, and
// their clean failure without one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "backdrop/backdrop.h"
#include "platform/gl.h"
#include "platform/pixels.h"
#include "platform/platform.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/backdrop/backdrop_support.h"
#include "tests/support/gl_trace.h"

namespace {

using Calls = std::vector<std::string>;

class GrabTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(200, 150, &gl_, error, sizeof error)) << error;
  }
  static void TearDownTestSuite() { HeadlessGlDestroy(&gl_); }
  void SetUp() override {
    unsetenv("DISPLAY");
    BackdropTexture = 0;
  }
  void TearDown() override {
    if (BackdropTexture) glDeleteTextures(1, &BackdropTexture);
  }
  static HeadlessGl gl_;
};
HeadlessGl GrabTest::gl_;

TEST_F(GrabTest, WithoutADisplayTheGrabFailsAndTouchesNothing) {
  BackdropTexture = 4321;
  GlTraceClear();
  EXPECT_FALSE(GrabScreen());
  EXPECT_EQ(BackdropTexture, 4321u);
  EXPECT_FALSE(GlTraceContains("glGenTextures"));
  BackdropTexture = 0;
  // Nothing to move and no wait either.
  const auto start = std::chrono::steady_clock::now();
  MoveSaverWindow(12345, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(GrabTest, TheGrabShowsTheScreenUprightInItsOwnColours) {
  const struct {
    int Width, Height, Depth;
  } screens[] = {{640, 480, 24}, {300, 200, 16}};
  for (const auto& s : screens) {
    SCOPED_TRACE(testing::Message() << s.Width << "x" << s.Height << "x" << s.Depth);
    PrivateXServer server(s.Width, s.Height, s.Depth);
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(PaintRootQuadrants());
    GlTraceClear();
    ASSERT_TRUE(GrabScreen());
    ASSERT_NE(BackdropTexture, 0u);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const int width = TextureSizeFor(s.Width, maxSize);
    const int height = TextureSizeFor(s.Height, maxSize);
    EXPECT_EQ(GlTraceFiltered({"glTexParameteri", "glTexImage2D"}),
              (Calls{"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                     "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, " + std::to_string(width) + ", " +
                         std::to_string(height) + ", 0, GL_RGBA, GL_UNSIGNED_BYTE)"}));
    glBindTexture(GL_TEXTURE_2D, BackdropTexture);
    int w = 0, h = 0;
    const std::vector<uint8_t> texels = ReadBoundTexture(&w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (size_t i = 3; i < texels.size(); i += 4) ASSERT_EQ(texels[i], 255) << "texel " << i / 4;
    auto at = [&](int x, int row) { return &texels[(static_cast<size_t>(row) * w + x) * 4]; };
    // Row 0 is the screen's bottom row; red and blue are not exchanged.
    const int top = h - 1;
    EXPECT_TRUE(Near(at(0, top), Red)) << Describe(at(0, top));
    EXPECT_TRUE(Near(at(w - 1, top), Green)) << Describe(at(w - 1, top));
    EXPECT_TRUE(Near(at(0, 0), Blue)) << Describe(at(0, 0));
    EXPECT_TRUE(Near(at(w - 1, 0), White)) << Describe(at(w - 1, 0));
    // Each texel copies the screen pixel under its centre: the quadrant
    // borders fall exactly where the stretched screen puts them.
    for (int x = 0; x < w; ++x) {
      const int screenX = static_cast<int>((2LL * x + 1) * s.Width / (2 * w));
      ASSERT_TRUE(Near(at(x, top), screenX < s.Width / 2 ? Red : Green)) << "column " << x;
    }
    for (int row = 0; row < h; ++row) {
      const int screenY = static_cast<int>((2LL * (h - 1 - row) + 1) * s.Height / (2 * h));
      ASSERT_TRUE(Near(at(0, row), screenY < s.Height / 2 ? Red : Blue)) << "row " << row;
    }
    // Drawn, the screen's top-left is the frame's top-left.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    DrawBackdrop(200, 150);
    std::vector<uint8_t> frame(200 * 150 * 4);
    HeadlessGlReadTopDown(gl_, frame.data());
    EXPECT_TRUE(Near(&frame[0], Red)) << Describe(&frame[0]);
    EXPECT_TRUE(Near(&frame[(149 * 200 + 199) * 4], White));
    glDeleteTextures(1, &BackdropTexture);
    BackdropTexture = 0;
  }
}

TEST_F(GrabTest, TheSaverWindowLeavesTheScreenAndComesBackWithItsSize) {
  PrivateXServer server(1024, 768, 24);
  ASSERT_TRUE(server.Running());
  TestWindow window(0, 0, 1024, 768);
  int x = -1, y = -1, width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  MoveSaverWindow(window.Id(), false);
  // It waits a second for the desktop to repaint.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
  EXPECT_EQ(x, 1024);
  EXPECT_EQ(y, 768);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  MoveSaverWindow(window.Id(), true);
  ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}

TEST_F(GrabTest, AWindowThatIsGoneIsLeftAlone) {
  PrivateXServer server(320, 240, 24);
  ASSERT_TRUE(server.Running());
  // No such window: the X error is caught and nothing moves or waits.
  const auto start = std::chrono::steady_clock::now();
  MoveSaverWindow(0x1ffffffe, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(GrabScreen());
}

int HostErrors = 0;
int CountHostError(Display*, XErrorEvent*) {
  ++HostErrors;
  return 0;
}

// The grab catches the X errors of its own requests only: between them (while
// the texture is made, say) the host's errors reach the host's handler, and
// the host's handler is in place again once the grab is over.
TEST_F(GrabTest, TheHostsXErrorsReachItsOwnHandlerDuringTheGrab) {
  PrivateXServer server(320, 240, 24);
  ASSERT_TRUE(server.Running());
  Display* host = XOpenDisplay(nullptr);
  ASSERT_NE(host, nullptr);
  XSetErrorHandler(CountHostError);
  HostErrors = 0;
  auto hostError = [&] {
    XMapWindow(host, 0x1ffffffd);  // no such window
    XSync(host, False);
  };
  int32_t width = 0, height = 0;
  PlatformScreen* screen = PlatformOpenScreen(&width, &height);
  ASSERT_NE(screen, nullptr);
  hostError();
  EXPECT_EQ(HostErrors, 1);
  uint8_t* bits = nullptr;
  PlatformBitmap* bitmap = PlatformStretchScreen(screen, 64, 64, &bits);
  ASSERT_NE(bitmap, nullptr);
  hostError();
  EXPECT_EQ(HostErrors, 2);
  PlatformDeleteBitmap(bitmap);
  PlatformCloseScreen(screen);
  // The module's own failed request is its own business.
  int32_t left, top, right, bottom;
  EXPECT_FALSE(PlatformGetWindowRect(0x1ffffffe, &left, &top, &right, &bottom));
  EXPECT_EQ(HostErrors, 2);
  EXPECT_EQ(XSetErrorHandler(nullptr), CountHostError);
  XCloseDisplay(host);
}

}  // namespace
