// Set-up stage 0 loads the settings, and the frame's shadow pass follows
// WantShadow. One process: set-up runs once per load.
#include <gtest/gtest.h>

#include "hosts/headless_gl.h"
#include "module/engine_info.h"
#include "module/frame.h"
#include "settings/settings.h"
#include "tests/settings/store_fixture.h"
#include "tests/support/gl_trace.h"

namespace {

using Calls = std::vector<std::string>;

class FrameSettingsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(64, 48, &gl, error, sizeof error)) << error;
    EngineInfo.Width = 64;
    EngineInfo.Height = 48;
  }
  void TearDown() override {
    HeadlessGlDestroy(&gl);
    StoreTest::TearDown();
  }
  HeadlessGl gl;
};

TEST_F(FrameSettingsTest, StageZeroLoadsTheSettingsAndTheShadowPassFollowsWantShadow) {
  // The wallpaper source: frames draw from the first on (a grab would keep
  // the first two empty).
  WriteStore(GossamireStore("\"WantShadow\"=dword:00000000\n\"FlySpeed\"=dword:00000032\n"
                            "\"BGType\"=dword:00000001\n"));
  ASSERT_EQ(SetupStage, 0);
  RunSetupStage();
  EXPECT_EQ(SetupStage, 1);
  EXPECT_FALSE(Settings.WantShadow);
  EXPECT_EQ(Settings.SpeedFactor, 0.5f);

  // Without shadows the frame makes no blending call at all.
  GlTraceClear();
  DrawFrame();
  EXPECT_FALSE(GlTraceContains("glBlendFunc"));
  EXPECT_FALSE(GlTraceContains("glEnable(GL_BLEND)"));
  EXPECT_FALSE(GlTraceContains("glDisable(GL_BLEND)"));

  // With shadows the shadow pass comes between culling on and the normal pass.
  Settings.WantShadow = true;
  GlTraceClear();
  DrawFrame();
  EXPECT_EQ(GlTraceFiltered({"glEnable(GL_CULL_FACE)", "glBlendFunc", "glEnable(GL_BLEND)",
                             "glDisable", "glPushMatrix", "glPopMatrix", "glColor4f"}),
            (Calls{"glColor4f(1, 1, 1, 1)",
                   // the backdrop
                   "glDisable(GL_DEPTH_TEST)", "glDisable(GL_LIGHTING)", "glColor4f(1, 1, 1, 1)",
                   "glColor4f(1, 1, 1, 1)", "glEnable(GL_CULL_FACE)",
                   // the shadow pass
                   "glPushMatrix()", "glDisable(GL_LIGHTING)", "glDisable(GL_TEXTURE_2D)",
                   "glColor4f(0, 0, 0, 1)",
                   "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "glEnable(GL_BLEND)",
                   "glPushMatrix()", "glPopMatrix()", "glDisable(GL_BLEND)",
                   "glColor4f(1, 1, 1, 1)", "glPopMatrix()",
                   "glColor4f(1, 1, 1, 1)", "glPushMatrix()", "glPopMatrix()",
                   "glDisable(GL_ALPHA_TEST)", "glDisable(GL_CULL_FACE)"}));
}

}  // namespace
