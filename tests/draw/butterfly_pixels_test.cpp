// Butterflies drawn through a real headless context, read back: a tiny
// colour-keyed species written with the data-file writers and loaded with the
// module's species loader, drawn at the scene camera over a plain backdrop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/butterfly_draw.h"
#include "draw/shadow.h"
#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "platform/gl.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/draw/tiny_species.h"
#include "tests/support/temp_folder.h"
#include "tools/bfly/still_butterfly.h"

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
    slot_ = Load("Tiny.bfly", TinyKeyedSpecies());
    brightSlot_ = Load("Bright.bfly", TinyBrightnessSpecies());
  }
  static SpeciesSlot* Load(const char* name, const std::vector<uint8_t>& bytes) {
    folder_->AddFile(name, std::string(bytes.begin(), bytes.end()));
    auto* slot = new SpeciesSlot;
    std::snprintf(slot->FileName, sizeof slot->FileName, "%s", name);
    EXPECT_TRUE(LoadSpecies(*slot, folder_->Folder().c_str(), 0.7f, GlTextureMaker()));
    return slot;
  }
  static void TearDownTestSuite() {
    for (SpeciesSlot* slot : {slot_, brightSlot_}) {
      ReleaseSpecies(*slot);
      delete slot;
    }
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
  static SpeciesSlot* brightSlot_;
  Butterfly butterfly_;
};
HeadlessGl ButterflyPixelsTest::gl_;
TempFolder* ButterflyPixelsTest::folder_ = nullptr;
SpeciesSlot* ButterflyPixelsTest::slot_ = nullptr;
SpeciesSlot* ButterflyPixelsTest::brightSlot_ = nullptr;

const uint8_t* PixelAt(const Pixels& p, int x, int y) { return &p[(y * Side + x) * 4]; }

TEST_F(ButterflyPixelsTest, ButterflyIsVisibleWithoutAnyKeyColour) {
  const Pixels backdrop = Backdrop();
  PoseWings(butterfly_, *slot_->Species, 0.0f);
  BeginFrame();
  const AlphaTestState host = BeginButterflyPass();
  DrawButterfly(butterfly_, false);
  EndButterflyPass(host);
  const Pixels frame = Read();
  // The disc covers about 32 pixels of radius on screen.
  EXPECT_GT(CountChanged(backdrop, frame), 2500);
  const uint8_t* centre = &frame[(Side / 2 * Side + Side / 2) * 4];
  EXPECT_GT(centre[1], 100);
  EXPECT_LT(centre[0], 30);
  EXPECT_EQ(CountKeyTinted(frame), 0);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// Brightness as alpha gives dark markings a low alpha; they are part of the
// wing and show. Only the black around the disc (alpha 0) stays unseen.
TEST_F(ButterflyPixelsTest, DarkMarkingsOfABrightnessWingShow) {
  const Pixels backdrop = Backdrop();
  Butterfly b;
  ASSERT_TRUE(MakeStillButterfly(*brightSlot_->Species, b));
  PoseWings(b, *brightSlot_->Species, 0.0f);
  BeginFrame();
  const AlphaTestState host = BeginButterflyPass();
  DrawButterfly(b, false);
  EndButterflyPass(host);
  const Pixels frame = Read();
  ReleaseArrays(b);
  // The marking (8 texels of radius) at the centre, the light disc 14 texels
  // out, black 25 texels out; a texel covers about 1.6 pixels.
  const uint8_t* marking = PixelAt(frame, Side / 2, Side / 2);
  const uint8_t* disc = PixelAt(frame, Side / 2 + 22, Side / 2);
  const uint8_t* black = PixelAt(frame, Side / 2 + 40, Side / 2);
  EXPECT_NE(marking[0], Grey);
  EXPECT_GT(marking[0], 0);
  EXPECT_LT(marking[0] + 40, disc[0]);
  EXPECT_EQ(marking[0], marking[1]);
  EXPECT_NE(disc[0], Grey);
  EXPECT_EQ(std::vector<uint8_t>(black, black + 3), std::vector<uint8_t>(3, Grey));
  EXPECT_GT(CountChanged(backdrop, frame), 2500);
}

// The pass discards only alpha 0 where the host tests no alpha, and puts its
// function back; a host whose own alpha test is on draws under it.
TEST_F(ButterflyPixelsTest, ThePassPutsBackTheHostsAlphaTest) {
  struct Row {
    bool enabled;
    GLenum function;
    float reference;
  };
  for (const Row& row : {Row{true, GL_LESS, 0.25f}, Row{false, GL_ALWAYS, 0.0f},
                         Row{false, GL_EQUAL, 0.75f}}) {
    SCOPED_TRACE(testing::Message() << row.enabled << " " << row.function);
    glAlphaFunc(row.function, row.reference);
    if (row.enabled) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
    const AlphaTestState host = BeginButterflyPass();
    GLint function = 0;
    GLfloat reference = -1.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(function, row.enabled ? static_cast<GLint>(row.function) : GL_GREATER);
    EXPECT_EQ(reference, row.enabled ? row.reference : 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EndButterflyPass(host);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(function, static_cast<GLint>(row.function));
    EXPECT_EQ(reference, row.reference);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, row.enabled);
  }
  glAlphaFunc(GL_ALWAYS, 0.0f);
  glDisable(GL_ALPHA_TEST);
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
