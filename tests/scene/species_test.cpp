// Texture upload and species loading against a headless GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/random.h"
#include "draw/texture_upload.h"
#include "formats/bfly_file.h"
#include "formats/ms3d.h"
#include "formats/tga.h"
#include "platform/gl.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/formats/fixtures.h"
#include "tests/support/message_capture.h"

namespace {

// A body joint with two wing joints; one triangle per joint.
TestModel ButterflyModel() {
  TestModel t;
  t.Joints = {{"body", "", {}, {0, 0, 0}, {}, {}},
              {"wingl", "body", {}, {1, 0, 0}, {}, {}},
              {"wingr", "body", {}, {-1, 0, 0}, {}, {}}};
  t.Vertices = {{{0, 0, 2}, 0},  {{0, 0, -3}, 0}, {{0, 0.5f, 0}, 0},
                {{1, 0, 0}, 1},  {{5, 0, 1}, 1},  {{1, 0, 4}, 1},
                {{-1, 0, 0}, 2}, {{-5, 0, 1}, 2}, {{-1, 0, 4}, 2}};
  TestTriangle body, left, right;
  left.Vertices[0] = 3; left.Vertices[1] = 4; left.Vertices[2] = 5;
  right.Vertices[0] = 6; right.Vertices[1] = 7; right.Vertices[2] = 8;
  t.Triangles = {body, left, right};
  t.Groups = {{"body", {0}, 0}, {"wings", {1, 2}, 0}};
  t.Materials = {{"wing", 0}};
  return t;
}

// 2 × 2, red, green, blue: the key colour first, then black, then a colour.
Bytes WingImage() {
  return TgaUncompressed(2, 2, 24, {0, 255, 0, 0, 0, 0, 30, 200, 10, 0, 255, 0});
}

class SpeciesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(16, 16, &gl_, error, sizeof error)) << error;
    ClearCapturedMessages();
    slot_ = std::make_unique<SpeciesSlot>();
    folder_ = ::testing::TempDir();
  }
  void TearDown() override {
    if (slot_) ReleaseSpecies(*slot_);
    HeadlessGlDestroy(&gl_);
  }

  // Writes the file into the folder and loads it into the slot at BFlySize 70.
  bool Load(const Bytes& bytes, const char* name = "kind.bfly", float sizeFactor = 0.7f) {
    path_ = WriteTempFile(name, bytes);
    std::snprintf(slot_->FileName, sizeof slot_->FileName, "%s", path_.c_str() + folder_.size());
    return LoadSpecies(*slot_, folder_.c_str(), sizeFactor, GlTextureMaker());
  }

  static Bytes Texture(uint32_t width, uint32_t height) {
    Bytes stored(width * height * 3, 0x40);
    return TgaUncompressed(width, height, 24, stored);
  }

  // The texture's pixels as GL holds them.
  static Bytes TexturePixels(uint32_t name, uint32_t width, uint32_t height) {
    Bytes rgba(width * height * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  static int LiveTextureNames() {
    int live = 0;
    for (GLuint name = 1; name < 64; ++name) live += glIsTexture(name) ? 1 : 0;
    return live;
  }

  HeadlessGl gl_;
  std::unique_ptr<SpeciesSlot> slot_;
  std::string folder_;
  std::string path_;  // of the file last loaded
};

TEST_F(SpeciesTest, UploadMakesARepeatingLinearTextureAndFreesThePixels) {
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyWith({}, {{WingImage(), 1, 1}})));
  ASSERT_TRUE(file.SelectEntry(1));
  TextureImage image;
  ASSERT_TRUE(ReadTga(image, &file, 64));
  ASSERT_TRUE(UploadTexture(image, BflyModeColourKey));
  EXPECT_FALSE(image.Pixels);
  ASSERT_NE(image.GlTexture, 0u);
  // The keyed texels stay transparent and take the mean colour of their
  // visible neighbours (black and (10, 200, 30)), so no filtered sample
  // carries the key's green.
  EXPECT_EQ(TexturePixels(image.GlTexture, 2, 2),
            (Bytes{5, 100, 15, 0, 0, 0, 0, 255, 10, 200, 30, 255, 5, 100, 15, 0}));
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);

  const GLuint name = image.GlTexture;
  ReleaseTextureImage(image);
  EXPECT_EQ(image.GlTexture, 0u);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_FALSE(UploadTexture(image, 0));  // nothing decoded, nothing made
  EXPECT_EQ(image.GlTexture, 0u);
}

TEST_F(SpeciesTest, AlphaMapSmallerThanItsTextureIsRefused) {
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyWith({}, {{TgaSolid(1, 2, 9, 9, 9), 1, 0}, {WingImage(), 1, 0}})));
  TextureImage map, image;
  ASSERT_TRUE(file.SelectEntry(1) && ReadTga(map, &file, 64));
  ASSERT_TRUE(file.SelectEntry(2) && ReadTga(image, &file, 64));
  EXPECT_FALSE(UploadTextureWithAlphaMap(image, map));
  EXPECT_EQ(image.GlTexture, 0u);
  EXPECT_EQ(CapturedMessages(),
            (std::vector<CapturedMessage>{{"Invalid texture information", "ERROR"}}));
}

TEST_F(SpeciesTest, BuildsAReadySpecies) {
  // Entry 1 colour-keyed, entry 2 brightness as alpha; ModelScale 130 at
  // BFlySize 70 keeps the stored size.
  TestBfly f;
  f.ModelScale = 130;
  f.Entries = {{Ms3dBytes(ButterflyModel()), 0, 0}, {WingImage(), 1, 1}, {WingImage(), 1, 2}};
  RandomSeed(12345);
  const int expectedChoice = RandomNext() % 2;
  RandomSeed(12345);
  ASSERT_TRUE(Load(BflyBytes(f)));
  EXPECT_TRUE(CapturedMessages().empty());
  EXPECT_TRUE(slot_->Loaded);
  const Species& s = *slot_->Species;
  EXPECT_EQ(s.SizeFactor, 0.7f);
  ASSERT_EQ(s.TextureCount, 2);
  EXPECT_EQ(TexturePixels(s.Textures[0].GlTexture, 2, 2)[3], 0);    // key colour
  EXPECT_EQ(TexturePixels(s.Textures[0].GlTexture, 2, 2)[7], 255);  // black is not the key
  const Bytes bright = TexturePixels(s.Textures[1].GlTexture, 2, 2);
  EXPECT_EQ((Bytes{bright[3], bright[7], bright[11]}), (Bytes{255, 0, 200}));
  EXPECT_FALSE(s.Textures[0].Pixels);

  ASSERT_TRUE(s.Skeleton);
  EXPECT_EQ(s.Skeleton->JointCount, 3);
  EXPECT_EQ(s.Skeleton->Joints[2].Parent, 0);
  EXPECT_EQ(s.LeftWingJoint, 1);
  EXPECT_EQ(s.RightWingJoint, 2);
  // Prepared vertices are relative to their joints: the wing tip (5, 0, 1)
  // of the joint at (1, 0, 0) is (4, 0, 1), beyond the body's (0, 0, -3).
  EXPECT_EQ(s.Extent, 4.0f);

  ASSERT_TRUE(s.Template);
  const Butterfly& t = *s.Template;
  EXPECT_EQ(t.Skeleton, s.Skeleton.get());
  EXPECT_EQ(t.TriangleCount, 3);
  EXPECT_EQ(t.VertexCount, 9);
  EXPECT_EQ(t.GroupCount, 2);
  ASSERT_EQ(t.MaterialCount, 1);
  EXPECT_EQ(t.Materials[0].Texture, s.Textures[expectedChoice].GlTexture);
}

// The model does not check a group's material; the drawing uses it only when
// it exists, so such a species loads and its group keeps the index.
TEST_F(SpeciesTest, AGroupNamingAMissingMaterialStillLoads) {
  TestModel model = ButterflyModel();
  model.Groups[1].Material = 5;
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(model), {{WingImage(), 1, 0}})));
  EXPECT_TRUE(CapturedMessages().empty());
  EXPECT_EQ(CapturedQuitRequests(), 0);
  const Butterfly& t = *slot_->Species->Template;
  ASSERT_EQ(t.GroupCount, 2);
  EXPECT_EQ(t.Groups[0].Material, 0);
  EXPECT_EQ(t.Groups[1].Material, 5);
  EXPECT_EQ(t.MaterialCount, 1);
}

// The model is scaled by ModelScale / (200 − BFlySize) before its joints are
// prepared: vertices, joint positions and the extent all follow the factor.
TEST_F(SpeciesTest, TheModelScalesWithModelScaleAndTheButterflySize) {
  struct Row {
    uint8_t modelScale;
    float sizeFactor;
    float factor;
  };
  const Row rows[] = {{100, 0.0f, 0.5f}, {200, 0.4f, 1.25f}, {30, 0.5f, 0.2f}, {130, 0.7f, 1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.modelScale) << " at " << row.sizeFactor);
    ReleaseSpecies(*slot_);
    TestBfly f;
    f.ModelScale = row.modelScale;
    f.Entries = {{Ms3dBytes(ButterflyModel()), 0, 0}, {WingImage(), 1, 0}};
    ASSERT_TRUE(Load(BflyBytes(f), "kind.bfly", row.sizeFactor));
    const Species& s = *slot_->Species;
    EXPECT_EQ(s.SizeFactor, row.sizeFactor);
    // Unscaled: the wing tip (5, 0, 1) on the joint at (1, 0, 0) is (4, 0, 1)
    // relative to it, the extent 4.
    EXPECT_FLOAT_EQ(s.Extent, 4.0f * row.factor);
    EXPECT_FLOAT_EQ(s.Skeleton->Joints[1].RestPosition.x, 1.0f * row.factor);
    EXPECT_FLOAT_EQ(s.Skeleton->Joints[2].RestPosition.x, -1.0f * row.factor);
    bool tipFound = false;
    const Butterfly& t = *s.Template;
    for (uint32_t v = 0; v < t.VertexCount; ++v) {
      const Vec3 p = t.Vertices[v].Position;
      if (std::fabs(p.x - 4.0f * row.factor) < 1e-5f && std::fabs(p.z - row.factor) < 1e-5f) {
        tipFound = true;
      }
    }
    EXPECT_TRUE(tipFound);
  }
}

TEST_F(SpeciesTest, AnAlphaMapGivesEveryTextureItsAlpha) {
  const Bytes map = TgaUncompressed(2, 2, 24, {0, 0, 0, 0, 0, 128, 0, 0, 255, 0, 0, 7});
  const Bytes packed = TgaRunLength(2, 2, 24, {0x83, 1, 2, 3});
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(ButterflyModel()), {{map, 5, 1}, {WingImage(), 1, 1}, {packed, 1, 2}}, 1)));
  const Species& s = *slot_->Species;
  ASSERT_EQ(s.TextureCount, 2);
  for (int i = 0; i < 2; ++i) {
    const Bytes rgba = TexturePixels(s.Textures[i].GlTexture, 2, 2);
    EXPECT_EQ((Bytes{rgba[3], rgba[7], rgba[11], rgba[15]}), (Bytes{0, 128, 255, 7})) << i;
  }
}

// Only textures go to the GL; an alpha map wider than its largest texture is
// read like any other and gives the texture its alpha.
TEST_F(SpeciesTest, AnAlphaMapWiderThanTheGlHoldsIsRead) {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ASSERT_LT(maxSide, 65535);
  const uint32_t width = static_cast<uint32_t>(maxSide) + 1;
  Bytes stored(width * 3, 0);
  for (uint32_t n = 0; n < 4; ++n) stored[n * 3 + 2] = static_cast<uint8_t>(10 + n);  // red
  const Bytes map = TgaUncompressed(width, 1, 24, stored);
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(ButterflyModel()), {{map, 1, 0}, {WingImage(), 1, 0}}, 1)));
  EXPECT_TRUE(CapturedMessages().empty());
  const Bytes rgba = TexturePixels(slot_->Species->Textures[0].GlTexture, 2, 2);
  EXPECT_EQ((Bytes{rgba[3], rgba[7], rgba[11], rgba[15]}), (Bytes{10, 11, 12, 13}));
}

TEST_F(SpeciesTest, LoadsASlotOnlyOnce) {
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(ButterflyModel()), {{WingImage(), 1, 0}}), "once.bfly"));
  const Species* first = slot_->Species.get();
  std::remove(path_.c_str());
  EXPECT_TRUE(LoadSpecies(*slot_, folder_.c_str(), 0.7f, GlTextureMaker()));  // reads nothing
  EXPECT_EQ(slot_->Species.get(), first);
  EXPECT_TRUE(CapturedMessages().empty());
}

TEST_F(SpeciesTest, ReleaseDeletesTheTexturesAndUnloads) {
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(ButterflyModel()), {{WingImage(), 1, 0}, {WingImage(), 1, 0}})));
  EXPECT_EQ(LiveTextureNames(), 2);
  ReleaseSpecies(*slot_);
  EXPECT_FALSE(slot_->Loaded);
  EXPECT_FALSE(slot_->Species);
  EXPECT_EQ(LiveTextureNames(), 0);
  ReleaseSpecies(*slot_);  // a slot without species stays as it is
  EXPECT_FALSE(slot_->Loaded);
}

TEST_F(SpeciesTest, ATextureEntryOfAnotherKindLeavesItsSlotEmpty) {
  // Find a seed whose first draw chooses slot 0, the empty one.
  uint32_t seed = 1;
  for (;; ++seed) {
    RandomSeed(seed);
    if (RandomNext() % 2 == 0) break;
  }
  RandomSeed(seed);
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(ButterflyModel()), {{WingImage(), 0, 1}, {WingImage(), 1, 1}})));
  const Species& s = *slot_->Species;
  EXPECT_EQ(s.Textures[0].GlTexture, 0u);
  EXPECT_NE(s.Textures[1].GlTexture, 0u);
  EXPECT_EQ(s.Template->Materials[0].Texture, 0u);
}

TEST_F(SpeciesTest, WithoutWingJointsBothAreZero) {
  TestModel t = ButterflyModel();
  t.Joints[1].Name = "Wingl";
  t.Joints[2].Name = "wingr ";
  t.Joints[2].Parent = "body";
  ASSERT_TRUE(Load(BflyWith(Ms3dBytes(t), {{WingImage(), 1, 0}})));
  EXPECT_EQ(slot_->Species->LeftWingJoint, 0);
  EXPECT_EQ(slot_->Species->RightWingJoint, 0);
}

// Every failure leaves the slot unloaded without a species and without a
// single texture left behind in GL.
TEST_F(SpeciesTest, FailuresLeaveNothingBehind) {
  const Bytes model = Ms3dBytes(ButterflyModel());
  const Bytes wing = WingImage();
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ASSERT_LT(maxSide, 65535);
  Bytes badModel = model;
  badModel[2] = 'x';
  Bytes tableToNowhere = BflyWith(model, {{wing, 1, 0}, {wing, 1, 0}});
  tableToNowhere[BflyHeaderSize + 2 * BflyEntrySize + 7] = 0x40;  // entry 2 far past the end
  TestModel badIndex = ButterflyModel();
  badIndex.Triangles[2].Vertices[1] = 9;
  const CapturedMessage notMs3d{"Not a valid MS3D file!", "Error!"};
  const CapturedMessage badInfo{"Invalid texture information", "ERROR"};
  struct Row {
    const char* name;
    Bytes bytes;
    std::vector<CapturedMessage> messages;
  };
  const Row rows[] = {
      {"not a container", Bytes(10, 0), {{"Unable to load currency!", "Error!"}}},
      {"model header", BflyWith(badModel, {{wing, 1, 0}}), {notMs3d}},
      {"model cut short", BflyWith(Bytes(model.begin(), model.end() - 5)), {notMs3d}},
      {"model index", BflyWith(Ms3dBytes(badIndex), {{wing, 1, 0}}), {notMs3d}},
      {"model only", BflyWith(model), {}},
      {"model and alpha map only", BflyWith(model, {{wing, 1, 0}}, 1), {}},
      {"second texture of the wrong type", BflyWith(model, {{wing, 1, 0}, {TgaHeader(3, 2, 2, 24), 1, 0}}),
       {{"TGA file be type 2 or type 10 ", "Invalid Image"}}},
      {"texture past the end", tableToNowhere, {{"Could not read file header", "ERROR"}}},
      {"texture wider than GL holds",
       BflyWith(model, {{wing, 1, 0}, {TgaHeader(2, uint32_t(maxSide) + 1, 1, 24), 1, 0}}), {badInfo}},
      {"alpha map smaller than a texture",
       BflyWith(model, {{TgaSolid(2, 1, 0, 0, 0), 1, 0}, {wing, 1, 0}}, 1), {badInfo}},
      {"bad alpha map", BflyWith(model, {{TgaHeader(2, 0, 1, 24), 1, 0}, {wing, 1, 0}}, 1), {badInfo}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCapturedMessages();
    EXPECT_FALSE(Load(row.bytes));
    EXPECT_FALSE(slot_->Loaded);
    EXPECT_FALSE(slot_->Species);
    EXPECT_EQ(CapturedMessages(), row.messages);
    EXPECT_EQ(LiveTextureNames(), 0);
  }
}

TEST_F(SpeciesTest, UnopenableOrOverlongPathsAreRefused) {
  const CapturedMessage cannotLoad{"Unable to load currency!", "Error!"};
  std::snprintf(slot_->FileName, sizeof slot_->FileName, "missing.bfly");
  EXPECT_FALSE(LoadSpecies(*slot_, folder_.c_str(), 0.7f, GlTextureMaker()));
  // A name filling its buffer cannot be joined to any folder.
  std::memset(slot_->FileName, 'n', sizeof slot_->FileName);
  EXPECT_FALSE(LoadSpecies(*slot_, folder_.c_str(), 0.7f, GlTextureMaker()));
  EXPECT_FALSE(LoadSpecies(*slot_, "", 0.7f, GlTextureMaker()));
  EXPECT_EQ(CapturedMessages(), (std::vector<CapturedMessage>{cannotLoad, cannotLoad, cannotLoad}));
  EXPECT_EQ(CapturedQuitRequests(), 3);
  EXPECT_FALSE(slot_->Loaded);
}

// A maker that makes no GL texture: it records what the species asks of it
// and names each texture it is given in call order from 700.
struct MakerLog {
  uint32_t Side = 64;
  std::vector<uint32_t> Modes;  // per Upload call
  int AlphaMapUploads = 0;
  uint32_t AlphaMapWidth = 0;   // of the last alpha map given
  uint32_t NextName = 700;
};
MakerLog Made;

uint32_t LoggedSide() { return Made.Side; }

void Name(TextureImage& image) {
  image.GlTexture = Made.NextName++;
  image.Pixels.reset();
}

bool LoggedUpload(TextureImage& image, uint32_t mode) {
  Made.Modes.push_back(mode);
  Name(image);
  return true;
}

bool LoggedUploadWithAlphaMap(TextureImage& image, const TextureImage& alphaMap) {
  ++Made.AlphaMapUploads;
  Made.AlphaMapWidth = alphaMap.Width;
  Name(image);
  return true;
}

// Every texture is made by the maker given, with the entry's transparency
// mode or the alpha map, and images beyond the maker's largest side are
// refused before any is made; a maker lacking a function builds nothing.
TEST_F(SpeciesTest, TexturesAreMadeByTheGivenMaker) {
  const TextureMaker logged = {LoggedSide, LoggedUpload, LoggedUploadWithAlphaMap};
  const Bytes model = Ms3dBytes(ButterflyModel());
  const auto load = [&](const Bytes& bytes, const TextureMaker& maker, uint32_t side) {
    ReleaseSpecies(*slot_);
    Made = MakerLog{};
    Made.Side = side;
    path_ = WriteTempFile("made.bfly", bytes);
    std::snprintf(slot_->FileName, sizeof slot_->FileName, "%s", path_.c_str() + folder_.size());
    return LoadSpecies(*slot_, folder_.c_str(), 0.7f, maker);
  };
  const Bytes keyed = BflyWith(model, {{WingImage(), 1, BflyModeColourKey},
                                       {WingImage(), 1, BflyModeBrightness}});

  ASSERT_TRUE(load(keyed, logged, 64));
  EXPECT_EQ(Made.Modes, (std::vector<uint32_t>{BflyModeColourKey, BflyModeBrightness}));
  EXPECT_EQ(Made.AlphaMapUploads, 0);
  const Species& s = *slot_->Species;
  EXPECT_EQ(s.Textures[0].GlTexture, 700u);
  EXPECT_EQ(s.Textures[1].GlTexture, 701u);
  const uint32_t chosen = s.Template->Materials[0].Texture;
  EXPECT_TRUE(chosen == 700u || chosen == 701u) << chosen;
  EXPECT_EQ(LiveTextureNames(), 0);  // nothing reached the GL

  // The alpha map goes with each texture instead of the entry's mode; it is
  // 3 wide, beyond the largest side, which it need not keep as it is never
  // made into a texture.
  const Bytes mapped =
      BflyWith(model, {{TgaSolid(3, 2, 9, 9, 9), 1, 0}, {WingImage(), 1, BflyModeColourKey}}, 1);
  ASSERT_TRUE(load(mapped, logged, 2));
  EXPECT_TRUE(Made.Modes.empty());
  EXPECT_EQ(Made.AlphaMapUploads, 1);
  EXPECT_EQ(Made.AlphaMapWidth, 3u);

  // The 2 × 2 textures against a largest side of 1.
  EXPECT_FALSE(load(keyed, logged, 1));
  EXPECT_TRUE(Made.Modes.empty());
  EXPECT_FALSE(slot_->Loaded);

  const TextureMaker lacking[] = {TextureMaker{},
                                  TextureMaker{LoggedSide, nullptr, LoggedUploadWithAlphaMap},
                                  TextureMaker{LoggedSide, LoggedUpload, nullptr}};
  for (const TextureMaker& maker : lacking) {
    SCOPED_TRACE(&maker - lacking);
    EXPECT_FALSE(load(keyed, maker, 64));
    EXPECT_TRUE(Made.Modes.empty());
    EXPECT_FALSE(slot_->Loaded);
  }
}

}  // namespace
