// The staged set-up, the frame's order of GL calls and teardown, traced
// through a real headless context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backdrop/backdrop.h"
#include "draw/swarm_draw.h"
#include "support/headless_gl/headless_gl.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "scene/live.h"
#include "scene/swarm.h"
#include "settings/settings.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/scene/test_species.h"
#include "tests/support/gl_trace.h"
#include "tests/support/message_capture.h"

namespace {

using Calls = std::vector<std::string>;

// The count of a traced "glDrawElements(GL_TRIANGLES, N, ...)".
long IndexCount(const std::string& call) { return std::atol(call.c_str() + call.find(',') + 1); }

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(800, 600, &gl_, error, sizeof error)) << error;
    EngineInfo.Width = 800;
    EngineInfo.Height = 600;
  }
  static void TearDownTestSuite() {
    ::TearDown();
    HeadlessGlDestroy(&gl_);
    delete data_;
  }
  // A data folder of one small species, for the swarm of set-up stage 3.
  static void UseTestSpecies(int32_t count) {
    if (!data_) {
      data_ = new TempFolder;
      const Bytes bytes = SpeciesBytes(WingedModel());
      data_->AddFile("winged.bfly", std::string(bytes.begin(), bytes.end()));
    }
    std::snprintf(Settings.BFlyPath, sizeof Settings.BFlyPath, "%s", data_->Folder().c_str());
    Settings.MaxBFly = count;
  }
  static void RunSetupToEnd() {
    while (!RunSetupStage()) {
    }
  }
  static HeadlessGl gl_;
  static TempFolder* data_;
};
HeadlessGl FrameTest::gl_;
TempFolder* FrameTest::data_ = nullptr;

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
  EXPECT_EQ(SetupStage, 3);
  // Stage 3: the swarm, its butterflies all waiting.
  UseTestSpecies(12);
  ClearCapturedMessages();
  EXPECT_FALSE(RunSetupStage());
  ASSERT_NE(TheSwarm, nullptr);
  EXPECT_EQ(TheSwarm->ButterflyCount, 12);
  EXPECT_TRUE(CapturedMessages().empty());
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    EXPECT_EQ(TheSwarm->Butterflies[i].State, Inactive);
  }
  EXPECT_EQ(SetupStage, 4);
  EXPECT_FALSE(SetupDone);
  EXPECT_TRUE(RunSetupStage());
  GlTraceClear();
  EXPECT_TRUE(RunSetupStage());
  EXPECT_TRUE(RunSetupStage());
  EXPECT_EQ(SetupStage, 4);
  EXPECT_TRUE(GlTraceCalls().empty());
}

TEST_F(FrameTest, FramesMoveTheSwarm) {
  RunSetupToEnd();
  ASSERT_NE(TheSwarm, nullptr);
  RecordTimeStep(1.0 / 60);
  for (int frame = 0; frame < 200; ++frame) DrawFrame();
  int flying = 0;
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    const Butterfly& b = TheSwarm->Butterflies[i];
    if (b.State == Inactive) continue;
    ++flying;
    EXPECT_GT(b.Speed, 0.0f);  // they took off from rest and have picked up speed
  }
  EXPECT_GT(flying, 6);  // one in twenty a frame: nearly all are out after 200
}

// Init failing for want of data: its reason first, then set-up's own box;
// the swarm that is left is harmless.
TEST_F(FrameTest, SwarmWithoutDataGivesTwoMessages) {
  TempFolder empty;
  char kept[sizeof Settings.BFlyPath];
  std::memcpy(kept, Settings.BFlyPath, sizeof kept);
  std::snprintf(Settings.BFlyPath, sizeof Settings.BFlyPath, "%s", empty.Folder().c_str());
  ClearCapturedMessages();
  SetupButterflies();
  EXPECT_EQ(CapturedMessages(), (std::vector<CapturedMessage>{{"No BFly Data Found!", "Error!"},
                                                              {"Unable to allocate memory!", "Error!"}}));
  EXPECT_EQ(CapturedQuitRequests(), 2);
  ASSERT_NE(TheSwarm, nullptr);
  EXPECT_EQ(TheSwarm->ButterflyCount, 0);
  DrawFrame();
  std::memcpy(Settings.BFlyPath, kept, sizeof kept);
  SetupButterflies();  // the test species again for the tests that follow
  ASSERT_EQ(TheSwarm->ButterflyCount, 12);
}

// The butterflies are drawn inside each pass, between its push and pop of
// the modelview: as shadows only near the backdrop, and every released one
// in the normal pass.
TEST_F(FrameTest, SwarmDrawsInBothPasses) {
  RunSetupToEnd();
  ASSERT_NE(TheSwarm, nullptr);
  RecordTimeStep(1.0 / 60);
  for (int frame = 0; frame < 100; ++frame) DrawFrame();
  // Release the rest too, so the traced frame releases none of its own.
  int released = 0;
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    Butterfly& b = TheSwarm->Butterflies[i];
    if (!b.Made) continue;
    if (b.State == Inactive) SetState(b, Flying);
    ++released;
    b.Position = Vec3{0.0f, 0.0f, -39.0f};  // just in front of the backdrop: a dark shadow
  }
  ASSERT_GT(released, 0);
  GlTraceClear();
  DrawFrame();
  const Calls calls = GlTraceFiltered({"glEnable(GL_BLEND)", "glDisable(GL_BLEND)",
                                       "glEnable(GL_ALPHA_TEST)", "glDisable(GL_ALPHA_TEST)",
                                       "glDrawElements", "glPushMatrix", "glPopMatrix"});
  // Indices drawn in each pass: every triangle of every released butterfly.
  long shadowDrawn = 0, butterflyDrawn = 0;
  int strays = 0, depth = 0;
  enum { Outside, Shadow, Normal } pass = Outside;
  for (const std::string& c : calls) {
    if (c == "glEnable(GL_BLEND)") pass = Shadow;
    else if (c == "glEnable(GL_ALPHA_TEST)") pass = Normal;
    else if (c == "glDisable(GL_BLEND)" || c == "glDisable(GL_ALPHA_TEST)") pass = Outside;
    else if (c == "glPushMatrix()") ++depth;
    else if (c == "glPopMatrix()") --depth;
    else if (pass == Shadow && depth > 0) shadowDrawn += IndexCount(c);
    else if (pass == Normal && depth > 0) butterflyDrawn += IndexCount(c);
    else ++strays;
  }
  const long indices = 3L * TheSwarm->Butterflies[0].TriangleCount;
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(shadowDrawn, released * indices);
  EXPECT_EQ(butterflyDrawn, released * indices);
}

// The swarm's Update takes the speed factor first and the frame's step
// second: a frame of no time moves nothing at any speed, and at speed 0 a
// frame of time leaves every flying butterfly a target speed of 0.
TEST_F(FrameTest, SwarmUpdateTakesTheSpeedFactorThenTheStep) {
  RunSetupToEnd();
  ASSERT_NE(TheSwarm, nullptr);
  auto releaseAll = [] {
    int released = 0;
    for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
      Butterfly& b = TheSwarm->Butterflies[i];
      if (!b.Made) continue;
      SetState(b, Flying);
      b.Position = Vec3{static_cast<float>(i), 0.0f, 0.0f};
      b.Speed = 5.0f;
      ++released;
    }
    return released;
  };
  const float speedFactor = Settings.SpeedFactor;
  ASSERT_GT(releaseAll(), 0);
  Settings.SpeedFactor = 0.75f;
  RecordTimeStep(0.0);
  DrawFrame();
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    const Butterfly& b = TheSwarm->Butterflies[i];
    if (!b.Made) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(b.Position.x, static_cast<float>(i));
    EXPECT_EQ(b.Position.y, 0.0f);
    EXPECT_EQ(b.Speed, 5.0f);
  }
  releaseAll();
  Settings.SpeedFactor = 0.0f;
  RecordTimeStep(1.0 / 60);
  DrawFrame();
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    const Butterfly& b = TheSwarm->Butterflies[i];
    if (!b.Made) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(b.TargetSpeed, 0.0f);
    EXPECT_NE(b.Speed, 5.0f);  // the step was taken
  }
  Settings.SpeedFactor = speedFactor;
}

TEST_F(FrameTest, FrameIssuesItsCallsInOrder) {
  RunSetupToEnd();
  std::unique_ptr<Swarm> swarm = std::move(TheSwarm);  // the frame without butterflies
  GlTraceClear();
  DrawFrame();
  TheSwarm = std::move(swarm);
  // Whichever picture the machine gave set-up (a shipped one at the least).
  const std::string backdrop =
      "glBindTexture(GL_TEXTURE_2D, " + std::to_string(BackdropTexture) + ")";
  EXPECT_EQ(GlTraceFiltered({"gl"}),
            (Calls{"glColor4f(1, 1, 1, 1)", "glEnable(GL_TEXTURE_2D)",
                   // the backdrop in its own projection
                   "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                   "glOrtho(0, 800, 0, 600, -1, 1)", "glMatrixMode(GL_MODELVIEW)",
                   "glLoadIdentity()", "glDisable(GL_DEPTH_TEST)", "glDisable(GL_LIGHTING)",
                   backdrop, "glBegin(GL_POLYGON)",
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
                   // the shadow pass (shadows are on by default): its state and
                   // the projection from the light onto the backdrop plane
                   "glPushMatrix()", "glShadeModel(GL_FLAT)", "glDisable(GL_LIGHTING)",
                   "glDepthMask(GL_FALSE)", "glDisable(GL_TEXTURE_2D)", "glColor4f(0, 0, 0, 1)",
                   "glMultMatrixd(100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, -4050, 100)",
                   "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "glEnable(GL_BLEND)",
                   "glPushMatrix()", "glPopMatrix()", "glDisable(GL_BLEND)",
                   "glEnable(GL_TEXTURE_2D)", "glColor4f(1, 1, 1, 1)", "glDepthMask(GL_TRUE)",
                   "glEnable(GL_LIGHTING)", "glShadeModel(GL_SMOOTH)", "glPopMatrix()",
                   // the normal pass, wing outlines from the textures' alpha,
                   // and the host's alpha test put back after it
                   "glColor4f(1, 1, 1, 1)", "glGetFloatv(GL_ALPHA_TEST_REF)",
                   "glAlphaFunc(GL_GREATER, 0)", "glEnable(GL_ALPHA_TEST)", "glPushMatrix()",
                   "glPopMatrix()", "glAlphaFunc(GL_ALWAYS, 0)", "glDisable(GL_ALPHA_TEST)",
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

// Without shadows the shadow pass is not begun or ended at all: after
// culling goes on, only the normal pass follows.
TEST_F(FrameTest, WithoutShadowsTheFrameMakesNoShadowPassCall) {
  RunSetupToEnd();
  std::unique_ptr<Swarm> swarm = std::move(TheSwarm);  // the frame without butterflies
  Settings.WantShadow = false;
  GlTraceClear();
  DrawFrame();
  Settings.WantShadow = true;
  TheSwarm = std::move(swarm);
  Calls calls = GlTraceFiltered({"gl"});
  const auto culling = std::find(calls.begin(), calls.end(), "glEnable(GL_CULL_FACE)");
  ASSERT_NE(culling, calls.end());
  EXPECT_EQ(Calls(culling, calls.end()),
            (Calls{"glEnable(GL_CULL_FACE)", "glColor4f(1, 1, 1, 1)",
                   "glGetFloatv(GL_ALPHA_TEST_REF)", "glAlphaFunc(GL_GREATER, 0)",
                   "glEnable(GL_ALPHA_TEST)", "glPushMatrix()", "glPopMatrix()",
                   "glAlphaFunc(GL_ALWAYS, 0)", "glDisable(GL_ALPHA_TEST)",
                   "glDisable(GL_CULL_FACE)"}));
  EXPECT_FALSE(GlTraceContains("glShadeModel"));
  EXPECT_FALSE(GlTraceContains("glDepthMask"));
}

// Only released butterflies are drawn: each one that waits Inactive is
// skipped in both passes.
TEST_F(FrameTest, SwarmDrawSkipsWaitingButterflies) {
  RunSetupToEnd();
  ASSERT_NE(TheSwarm, nullptr);
  int released = 0;
  for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
    Butterfly& b = TheSwarm->Butterflies[i];
    if (!b.Made) continue;
    Reset(b);
    if (i % 3 != 0) continue;
    SetState(b, i % 2 == 0 ? Flying : Settled);
    b.Position = Vec3{0.0f, 0.0f, -39.0f};  // casts a shadow too
    ++released;
  }
  ASSERT_GT(released, 1);
  ASSERT_LT(released, TheSwarm->ButterflyCount);
  // Every triangle of every released butterfly, once per pass.
  const long indices = 3L * TheSwarm->Butterflies[0].TriangleCount;
  for (bool shadowPass : {false, true}) {
    SCOPED_TRACE(shadowPass);
    GlTraceClear();
    DrawSwarm(*TheSwarm, shadowPass);
    long drawn = 0;
    for (const std::string& c : GlTraceFiltered({"glDrawElements"})) drawn += IndexCount(c);
    EXPECT_EQ(drawn, released * indices);
    EXPECT_EQ(GlTraceFiltered({"glPushMatrix"}).size(), static_cast<size_t>(released));
  }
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
  // The backdrop's texture, then the swarm's one species with its one
  // texture, then the fixed state.
  EXPECT_EQ(GlTraceFiltered({"glDisable", "glDeleteTextures"}),
            (Calls{"glDeleteTextures(1)", "glDeleteTextures(1)", "glDisable(GL_LIGHTING)",
                   "glDisable(GL_LIGHT0)", "glDisable(GL_CULL_FACE)", "glDisable(GL_NORMALIZE)"}));
  EXPECT_EQ(TheSwarm, nullptr);
  // After teardown set-up stays done and a frame still draws.
  EXPECT_TRUE(RunSetupStage());
  GlTraceClear();
  DrawFrame();
  EXPECT_TRUE(GlTraceContains("glViewport"));
}

}  // namespace
