// The exports through the real shared library, loaded as a host loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "hosts/common/module_api.h"
#include "platform/gl.h"
#include "support/headless_gl/headless_gl.h"

namespace {

// The library is loaded once for the whole suite, so state it keeps carries over between tests run
// in the same process.
class ExportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(LoadModuleApi(GOSSAMIRE_MODULE_PATH, &m_, &error)) << error;
  }
  static ModuleApi m_;
};
ModuleApi ExportsTest::m_;

TEST_F(ExportsTest, Identity) {
  char buffer[64];
  // The filler shows where writing stops: the x after the terminator must survive.
  std::memset(buffer, 'x', sizeof buffer);
  // The returned length counts the terminator: 24 characters and one zero byte.
  EXPECT_EQ(m_.GetModuleName(buffer), 25u);
  EXPECT_EQ(std::memcmp(buffer, "3D Gossamire Screensaver\0x", 26), 0);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(m_.GetRegistryPath(buffer), 10u);
  EXPECT_EQ(std::memcmp(buffer, "Gossamire\0x", 11), 0);
  EXPECT_EQ(m_.GetModuleVersion(), 1.0);
  EXPECT_EQ(m_.GetModuleType(), 0);
  EXPECT_EQ(m_.GetModuleFlags(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_.HandleInteractiveStuff(), 0);
}

// A host without a font table passes none; the module ignores it.
TEST_F(ExportsTest, SetModuleFontIgnoresANullTable) {
  // Runs the call in a child process, so a crash there fails this test without ending the run.
  EXPECT_EXIT(
      {
        m_.SetModuleFont(nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ExportsTest, FullCycleInAHeadlessContext) {
  HeadlessGl gl;
  char error[256];
  ASSERT_TRUE(HeadlessGlCreate(320, 240, &gl, error, sizeof error)) << error;
  uint32_t font[96];
  for (int i = 0; i < 96; ++i) font[i] = static_cast<uint32_t>(i * 7);
  m_.SetModuleFont(font);
  m_.SetEngineInfo(0, 0, 0, 320, 240, 0, 0, 0, 0);
  // Counts the calls that return false. The limit of ten stops a set-up that never finishes from
  // looping forever.
  int calls = 0;
  while (!m_.SetupStuff()) ASSERT_LT(++calls, 10);
  EXPECT_EQ(calls, 4);  // four false, then true
  // A zero, a negative and an hour-long step must all be accepted.
  for (double step : {0.0, -1.0, 1.0 / 60, 3600.0}) EXPECT_EQ(m_.UpdateStuff(step), 1);
  m_.DrawStuff();
  // A second SetEngineInfo takes effect from the next frame.
  m_.SetEngineInfo(0, 0, 0, 160, 120, 0, 0, 0, 0);
  m_.DrawStuff();
  // Read back from GL, since the new size shows only once a frame has set the viewport.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 160);
  EXPECT_EQ(viewport[3], 120);
  m_.EndStuff();
  // Set-up still counts as done after EndStuff, so the first call returns 1.
  EXPECT_EQ(m_.SetupStuff(), 1);
  m_.DrawStuff();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Comes last because the drawing and the error check above need the context.
  HeadlessGlDestroy(&gl);
}

}  // namespace
