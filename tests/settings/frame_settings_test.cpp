// Set-up stage 0 loads the settings, and the frame's shadow pass follows
// WantShadow. One process: set-up runs once per load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/headless_gl/headless_gl.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "scene/butterfly.h"
#include "scene/swarm.h"
#include "settings/settings.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/scene/species_bytes.h"
#include "tests/settings/store_fixture.h"
#include "tests/support/gl_trace.h"
#include "tests/support/message_capture.h"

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
  // Back to before set-up, as a fresh load of the module.
  static void Unload() {
    ::TearDown();
    SetupStage = 0;
    SetupDone = false;
    GrabDelay = 0;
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

// Stored numbers that no dialog produces: set-up completes and every frame
// has finite, bounded butterflies of a sane size; what the dialog can store
// runs exactly as stored.
TEST_F(FrameSettingsTest, ImpossibleStoredNumbersStillGiveFrames) {
  const Bytes bytes = SpeciesBytes(WingedModel());
  temp.AddFolder("data");
  for (const char* name : {"a.bfly", "b.bfly"}) {
    temp.AddFile("data/" + std::string(name), std::string(bytes.begin(), bytes.end()));
  }
  struct Row {
    const char* name;
    uint32_t count, size, speed;
    int32_t butterflies;  // what the swarm holds
    float sizeFactor;     // what the species are scaled by
    float speedFactor;    // what the flight runs with
  };
  const Row rows[] = {
      {"the dialog's least", 5, 0, 10, 5, 0.0f, 0.1f},
      {"the dialog's most", 100, 100, 100, 100, 1.0f, 1.0f},
      {"no butterflies", 0, 70, 75, 0, 0.7f, 0.75f},
      {"a count beyond memory", 0x7fffffff, 70, 75, 100, 0.7f, 0.75f},
      {"a count beyond a frame", 65536, 70, 75, 100, 0.7f, 0.75f},
      {"a size that divides by zero", 10, 200, 75, 10, 1.0f, 0.75f},
      {"the largest size", 10, 0x7fffffff, 75, 10, 1.0f, 0.75f},
      {"the smallest size", 10, 0x80000000, 75, 10, 0.0f, 0.75f},
      {"a size that reverses flight", 10, static_cast<uint32_t>(-300), 75, 10, 0.0f, 0.75f},
      {"the largest speed", 10, 70, 0x7fffffff, 10, 0.7f, 1.0f},
      {"no speed", 10, 70, 0, 10, 0.7f, 0.1f},
      {"the smallest speed", 10, 70, 0x80000000, 10, 0.7f, 0.1f},
      {"everything at once", 0x7fffffff, 0x7fffffff, 0x7fffffff, 100, 1.0f, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char lines[512];
    std::snprintf(lines, sizeof lines,
                  "\"MaxBFly\"=dword:%08x\n\"BFlySize\"=dword:%08x\n\"FlySpeed\"=dword:%08x\n"
                  "\"BGType\"=dword:00000001\n\"BFly Path\"=\"%s/data/\"\n",
                  row.count, row.size, row.speed, temp.Path().c_str());
    WriteStore(GossamireStore(lines));
    Unload();
    ClearCapturedMessages();
    for (int stage = 0; stage < 6 && !RunSetupStage(); ++stage) {}
    ASSERT_TRUE(SetupDone);
    EXPECT_TRUE(CapturedMessages().empty());
    ASSERT_TRUE(TheSwarm);
    ASSERT_EQ(TheSwarm->ButterflyCount, row.butterflies);
    EXPECT_EQ(TheSwarm->SizeFactor, row.sizeFactor);
    EXPECT_EQ(SceneSpeedFactor(Settings), row.speedFactor);
    for (int32_t s = 0; s < TheSwarm->SpeciesCount; ++s) {
      const SpeciesSlot& slot = TheSwarm->Slots[s];
      if (!slot.Loaded) continue;
      EXPECT_TRUE(std::isfinite(slot.Species->Extent) && slot.Species->Extent > 0.0f)
          << slot.Species->Extent;
    }
    for (int frame = 0; frame < 300; ++frame) {
      RecordTimeStep(1.0 / 30);
      DrawFrame();
    }
    int flying = 0;
    for (int32_t i = 0; i < TheSwarm->ButterflyCount; ++i) {
      const Butterfly& b = TheSwarm->Butterflies[i];
      flying += b.State != Inactive;
      for (float c : {b.Position.x, b.Position.y, b.Position.z}) {
        ASSERT_TRUE(std::isfinite(c) && std::fabs(c) < 1000.0f) << "butterfly " << i << ": " << c;
      }
    }
    EXPECT_EQ(flying, TheSwarm->ButterflyCount);
  }
  Unload();
}

}  // namespace
