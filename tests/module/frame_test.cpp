// The staged set-up, the frame's order of GL calls and teardown, traced
// through a real headless context.
#include <gtest/gtest.h>

#include "hosts/headless_gl.h"
#include "module/engine_info.h"
#include "module/frame.h"
#include "settings/settings.h"
#include "tests/support/gl_trace.h"

namespace {

using Calls = std::vector<std::string>;

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(800, 600, &gl_, error, sizeof error)) << error;
    EngineInfo.Width = 800;
    EngineInfo.Height = 600;
  }
  static void TearDownTestSuite() { HeadlessGlDestroy(&gl_); }
  static void RunSetupToEnd() {
    while (!RunSetupStage()) {
    }
  }
  static HeadlessGl gl_;
};
HeadlessGl FrameTest::gl_;

// Set-up runs once per load, so this test goes first and walks the stages.
TEST_F(FrameTest, SetupRunsFiveStagesOnce) {
  ASSERT_EQ(SetupStage, 0);
  GlTraceClear();
  EXPECT_FALSE(RunSetupStage());
  EXPECT_EQ(SetupStage, 1);
  // Stage 0: the light in the order ambient, diffuse, specular, position, then
  // lighting on and back faces selected for culling (culling itself stays off).
  EXPECT_EQ(GlTraceFiltered({"glLightfv", "glEnable", "glCullFace"}),
            (Calls{"glLightfv(GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 0)",
                   "glLightfv(GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1)",
                   "glLightfv(GL_LIGHT0, GL_SPECULAR, 0.3, 0.3, 0.3, 1)",
                   "glLightfv(GL_LIGHT0, GL_POSITION, 0, 0, 100, 1)",
                   "glEnable(GL_LIGHTING)", "glEnable(GL_LIGHT0)", "glCullFace(GL_BACK)"}));
  EXPECT_FALSE(RunSetupStage());
  EXPECT_FALSE(RunSetupStage());
  EXPECT_FALSE(RunSetupStage());
  EXPECT_EQ(SetupStage, 4);
  EXPECT_FALSE(SetupDone);
  EXPECT_TRUE(RunSetupStage());
  GlTraceClear();
  EXPECT_TRUE(RunSetupStage());
  EXPECT_TRUE(RunSetupStage());
  EXPECT_EQ(SetupStage, 4);
  EXPECT_TRUE(GlTraceCalls().empty());
}

TEST_F(FrameTest, FrameIssuesItsCallsInOrder) {
  RunSetupToEnd();
  GlTraceClear();
  DrawFrame();
  EXPECT_EQ(GlTraceFiltered({"gl"}),
            (Calls{"glColor4f(1, 1, 1, 1)", "glEnable(GL_TEXTURE_2D)",
                   // the backdrop in its own projection, without a picture here
                   "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                   "glOrtho(0, 800, 0, 600, -1, 1)", "glMatrixMode(GL_MODELVIEW)",
                   "glLoadIdentity()", "glDisable(GL_DEPTH_TEST)", "glDisable(GL_LIGHTING)",
                   "glBindTexture(GL_TEXTURE_2D, 0)", "glBegin(GL_POLYGON)",
                   "glTexCoord2f(0, 0)", "glVertex3f(0, 0, 0)", "glTexCoord2f(1, 0)",
                   "glVertex3f(800, 0, 0)", "glTexCoord2f(1, 1)", "glVertex3f(800, 600, 0)",
                   "glTexCoord2f(0, 1)", "glVertex3f(0, 600, 0)", "glEnd()",
                   "glColor4f(1, 1, 1, 1)", "glEnable(GL_LIGHTING)", "glEnable(GL_DEPTH_TEST)",
                   "glViewport(0, 0, 800, 600)", "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                   "gluPerspective(45, 1.33333, 0.5, 150)", "glMatrixMode(GL_MODELVIEW)",
                   "glLoadIdentity()", "glColor4f(1, 1, 1, 1)",
                   "gluLookAt(0, 0, 60, 0, 0, 0, 0, 1, 0)",
                   "glLightfv(GL_LIGHT0, GL_POSITION, 0, 0, 100, 1)",
                   "glGetFloatv(GL_PROJECTION_MATRIX)", "glGetFloatv(GL_MODELVIEW_MATRIX)",
                   "glEnable(GL_CULL_FACE)",
                   // the shadow pass: shadows are on by default
                   "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "glEnable(GL_BLEND)",
                   "glPushMatrix()", "glPopMatrix()", "glDisable(GL_BLEND)",
                   "glColor4f(1, 1, 1, 1)", "glPushMatrix()", "glPopMatrix()",
                   "glDisable(GL_CULL_FACE)"}));
}

TEST_F(FrameTest, NoBlendingWithoutShadows) {
  RunSetupToEnd();
  Settings.WantShadow = false;
  GlTraceClear();
  DrawFrame();
  Settings.WantShadow = true;
  EXPECT_FALSE(GlTraceContains("glBlendFunc"));
  EXPECT_FALSE(GlTraceContains("glEnable(GL_BLEND)"));
  EXPECT_FALSE(GlTraceContains("glDisable(GL_BLEND)"));
}

TEST_F(FrameTest, NewEngineInfoChangesTheNextFrame) {
  RunSetupToEnd();
  EngineInfo.Width = 1000;
  EngineInfo.Height = 500;
  GlTraceClear();
  DrawFrame();
  EXPECT_EQ(GlTraceFiltered({"glViewport", "gluPerspective"}),
            (Calls{"glViewport(0, 0, 1000, 500)", "gluPerspective(45, 2, 0.5, 150)"}));
  EngineInfo.Width = 800;
  EngineInfo.Height = 600;
}

TEST_F(FrameTest, OnlyTheLastTimeStepCounts) {
  RecordTimeStep(0.5);
  RecordTimeStep(0.25);
  EXPECT_EQ(LastStep, 0.25);
}

TEST_F(FrameTest, TeardownSwitchesTheFixedStateOff) {
  RunSetupToEnd();
  GlTraceClear();
  ::TearDown();
  EXPECT_EQ(GlTraceFiltered({"glDisable", "glDeleteTextures"}),
            (Calls{"glDeleteTextures(1)", "glDisable(GL_LIGHTING)", "glDisable(GL_LIGHT0)", "glDisable(GL_CULL_FACE)",
                   "glDisable(GL_NORMALIZE)"}));
  // After teardown set-up stays done and a frame still draws.
  EXPECT_TRUE(RunSetupStage());
  GlTraceClear();
  DrawFrame();
  EXPECT_TRUE(GlTraceContains("glViewport"));
}

}  // namespace
