// Butterflies drawn through a real headless context, read back: a tiny
// colour-keyed species written with the data-file writers and loaded with the
// module's species loader, drawn at the scene camera over a plain backdrop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bfly/species.h"
#include "hosts/headless_gl.h"
#include "module/camera.h"
#include "module/engine_info.h"
#include "platform/gl.h"
#include "render/butterfly_draw.h"
#include "render/shadow.h"
#include "still_butterfly.h"
#include "tests/render/tiny_species.h"
#include "tests/settings/temp_folder.h"

namespace {

constexpr int Side = 256;
constexpr uint8_t Grey = 128;

using Pixels = std::vector<uint8_t>;

class ButterflyPixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(Side, Side, &gl_, error, sizeof error)) << error;
    EngineInfo.Width = Side;
    EngineInfo.Height = Side;
    folder_ = new TempFolder;
    const std::vector<uint8_t> bytes = TinyKeyedSpecies();
    folder_->AddFile("Tiny.bfly", std::string(bytes.begin(), bytes.end()));
    slot_ = new SpeciesSlot;
    std::snprintf(slot_->FileName, sizeof slot_->FileName, "Tiny.bfly");
    ASSERT_TRUE(LoadSpecies(*slot_, folder_->Folder().c_str(), 0.7f));
  }
  static void TearDownTestSuite() {
    ReleaseSpecies(*slot_);
    delete slot_;
    delete folder_;
    HeadlessGlDestroy(&gl_);
  }

  void SetUp() override { ASSERT_TRUE(MakeStillButterfly(*slot_->Species, butterfly_)); }
  void TearDown() override { ReleaseArrays(butterfly_); }

  // The backdrop: a grey picture behind everything, then the scene camera and
  // its light, as a frame sets them.
  static void BeginFrame() {
    glClearColor(Grey / 255.0f, Grey / 255.0f, Grey / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    ConfigureLight();
    SetProjection(1.0f);
    glColor4f(1, 1, 1, 1);
    PlaceCamera();
    PlaceLight();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
  }
  static Pixels Read() {
    glFinish();
    Pixels rgba(Side * Side * 4);
    HeadlessGlReadTopDown(gl_, rgba.data());
    return rgba;
  }
  static int CountChanged(const Pixels& a, const Pixels& b) {
    int changed = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      changed += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
    return changed;
  }
  // Drawn pixels with any trace of the magenta key. Without blending a pixel
  // is either the grey backdrop or a texel of the wing, lit; the wing's green
  // has no red or blue, so a drawn pixel with red and blue carries the key.
  static int CountKeyTinted(const Pixels& p) {
    int tinted = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
      const bool backdrop = p[i] == Grey && p[i + 1] == Grey && p[i + 2] == Grey;
      tinted += (!backdrop && p[i] > 12 && p[i + 2] > 12) ? 1 : 0;
    }
    return tinted;
  }
  static Pixels Backdrop() {
    BeginFrame();
    return Read();
  }

  static HeadlessGl gl_;
  static TempFolder* folder_;
  static SpeciesSlot* slot_;
  Butterfly butterfly_;
};
HeadlessGl ButterflyPixelsTest::gl_;
TempFolder* ButterflyPixelsTest::folder_ = nullptr;
SpeciesSlot* ButterflyPixelsTest::slot_ = nullptr;

TEST_F(ButterflyPixelsTest, ButterflyIsVisibleWithoutAnyKeyColour) {
  const Pixels backdrop = Backdrop();
  PoseWings(butterfly_, *slot_->Species, 0.0f);
  BeginFrame();
  BeginButterflyPass();
  DrawButterfly(butterfly_, false);
  EndButterflyPass();
  const Pixels frame = Read();
  // The disc covers about 32 pixels of radius on screen.
  EXPECT_GT(CountChanged(backdrop, frame), 2500);
  const uint8_t* centre = &frame[(Side / 2 * Side + Side / 2) * 4];
  EXPECT_GT(centre[1], 100);
  EXPECT_LT(centre[0], 30);
  EXPECT_EQ(CountKeyTinted(frame), 0);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(ButterflyPixelsTest, WithoutTheAlphaTestTheKeyedSquareShows) {
  // What the pass guards against: the whole square, key colour and all.
  BeginFrame();
  DrawButterfly(butterfly_, false);
  EXPECT_GT(CountKeyTinted(Read()), 3000);
}

TEST_F(ButterflyPixelsTest, ShadowDarkensTheBackdropOnlyNearIt) {
  const Pixels backdrop = Backdrop();
  struct Row {
    float z;
    bool shadow;
  };
  for (const Row& row : {Row{-30.0f, true}, Row{-19.0f, false}, Row{-10.0f, false}}) {
    SCOPED_TRACE(row.z);
    butterfly_.Position = Vec3{0, 0, row.z};
    BeginFrame();
    BeginShadowPass(LightPosition.x, LightPosition.y, LightPosition.z, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glPushMatrix();
    DrawButterfly(butterfly_, true);
    glPopMatrix();
    glDisable(GL_BLEND);
    EndShadowPass();
    const Pixels frame = Read();
    int darker = 0, lighter = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
      darker += frame[i] < backdrop[i] ? 1 : 0;
      lighter += frame[i] > backdrop[i] ? 1 : 0;
    }
    EXPECT_EQ(lighter, 0);
    if (!row.shadow) {
      EXPECT_EQ(darker, 0);
      continue;
    }
    // Alpha 0.25 at z = -30: grey × 0.75, over the square's flattened image.
    EXPECT_GT(darker, 1500);
    const uint8_t* centre = &frame[(Side / 2 * Side + Side / 2) * 4];
    EXPECT_NEAR(centre[0], Grey * 0.75, 2);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
  }
}

}  // namespace
