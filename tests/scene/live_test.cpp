/*
 * Checks how a butterfly is built from a loaded species, put into a state and reset. Two species,
 * with one and with three textures, are loaded once for the whole suite; the tests only read them
 * and make butterflies of their own. Random draws are checked by seeding the generator, working
 * out the expected values, then seeding it again with the same number before the call under test.
 * Arrays obtained through InitFromSpecies are given back with ReleaseArrays once a test is done
 * with them.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "base/random.h"
#include "scene/live.h"
#include "tests/scene/test_species.h"

namespace {

class LiveTest : public ::testing::Test {
 protected:
  // The scene is made first and deleted last, so both species are loaded and released while it
  // exists. Both files hold the same two-material model and differ only in texture count.
  static void SetUpTestSuite() {
    scene_ = new GlScene;
    folder_ = new TempFolder;
    one_ = new SpeciesSlot;
    three_ = new SpeciesSlot;
    ASSERT_TRUE(LoadSpeciesFile(*folder_, "one.bfly", SpeciesBytes(WingedModel(2), 1), *one_));
    ASSERT_TRUE(LoadSpeciesFile(*folder_, "three.bfly", SpeciesBytes(WingedModel(2), 3), *three_));
  }
  static void TearDownTestSuite() {
    ReleaseSpecies(*one_);
    ReleaseSpecies(*three_);
    delete one_;
    delete three_;
    delete folder_;
    delete scene_;
  }
  static GlScene* scene_;
  static TempFolder* folder_;
  static SpeciesSlot* one_;
  static SpeciesSlot* three_;
};
GlScene* LiveTest::scene_ = nullptr;
TempFolder* LiveTest::folder_ = nullptr;
SpeciesSlot* LiveTest::one_ = nullptr;
SpeciesSlot* LiveTest::three_ = nullptr;

TEST_F(LiveTest, CopiesTheTemplateIntoArraysOfItsOwn) {
  const Species& s = *three_->Species;
  const Butterfly& t = *s.Template;
  Butterfly b;
  ASSERT_TRUE(InitFromSpecies(b, s));
  EXPECT_TRUE(b.Made);
  EXPECT_EQ(b.Species, &s);
  EXPECT_EQ(b.Skeleton, s.Skeleton.get());
  ASSERT_EQ(b.VertexCount, t.VertexCount);
  ASSERT_EQ(b.TriangleCount, t.TriangleCount);
  ASSERT_EQ(b.GroupCount, t.GroupCount);
  ASSERT_EQ(b.MaterialCount, t.MaterialCount);
  EXPECT_NE(b.Vertices.get(), t.Vertices.get());
  EXPECT_EQ(0, std::memcmp(b.Vertices.get(), t.Vertices.get(), t.VertexCount * sizeof(MeshVertex)));
  // Six bytes a triangle: three indices of two bytes each.
  EXPECT_EQ(0, std::memcmp(b.Indices.get(), t.Indices.get(), 6u * t.TriangleCount));
  for (uint32_t g = 0; g < t.GroupCount; ++g) {
    EXPECT_EQ(b.Groups[g].FirstIndex, t.Groups[g].FirstIndex);
    EXPECT_EQ(b.Groups[g].TriangleCount, t.Groups[g].TriangleCount);
    EXPECT_EQ(b.Groups[g].Material, t.Groups[g].Material);
  }
  for (int32_t j = 0; j < s.Skeleton->JointCount; ++j) {
    EXPECT_EQ(b.Poses[j].Parent, s.Skeleton->Joints[j].Parent);
  }
  b.Vertices[0].Position.x += 1.0f;  // posing one butterfly never touches the template
  EXPECT_NE(b.Vertices[0].Position.x, t.Vertices[0].Position.x);
  ReleaseArrays(b);
}

// Each material draws its own texture, in material order.
TEST_F(LiveTest, MaterialsDrawTheirTextures) {
  struct Case {
    const char* name;
    const SpeciesSlot* slot;
  };
  for (const Case& c : {Case{"one texture", one_}, Case{"three textures", three_}}) {
    SCOPED_TRACE(c.name);
    const Species& s = *c.slot->Species;
    for (uint32_t seed : {1u, 7u, 12345u}) {
      RandomSeed(seed);
      uint32_t expected[2];
      // One draw per material, in order: with three textures a draw of 7 picks index 1. With one
      // texture the remainder is 0 whatever is drawn.
      for (uint32_t& e : expected) e = s.Textures[RandomNext() % s.TextureCount].GlTexture;
      RandomSeed(seed);
      Butterfly b;
      ASSERT_TRUE(InitFromSpecies(b, s));
      ASSERT_EQ(b.MaterialCount, 2);
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.Materials[i].Texture, expected[i]);
        // Guards against an expected name that is itself 0, which the comparison above would
        // accept.
        EXPECT_NE(b.Materials[i].Texture, 0u);
      }
      ReleaseArrays(b);
    }
  }
}

TEST_F(LiveTest, SetStateDrawsTheStartValues) {
  Butterfly b;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    RandomSeed(seed);
    const int r = RandomNext();
    RandomSeed(seed);
    // A value other than 0, so the check below shows that SetState writes Speed.
    b.Speed = 7.0f;
    SetState(b, Flying);
    EXPECT_EQ(b.State, Flying);
    EXPECT_EQ(b.Speed, 0.0f);
    EXPECT_EQ(b.Pace, 1.0f);
    EXPECT_EQ(b.StateTimer, 10.0f);
    // The remainder runs from 0 to 199, so the target pace lies between 0.5 and 2.49; a remainder
    // of 150 gives 2.0. The sum is done in double and narrowed once, as exact equality depends on
    // the rounding.
    EXPECT_EQ(b.TargetPace, static_cast<float>((r % 200) * 0.01 + 0.5));

    RandomSeed(seed);
    // Settling takes two draws, the first for the timer and the second for the wing target.
    // Declarators are evaluated left to right, so r1 is the first.
    const int r1 = RandomNext(), r2 = RandomNext();
    RandomSeed(seed);
    b.WingTimer = 3.0f;
    SetState(b, Settled);
    EXPECT_EQ(b.State, Settled);
    EXPECT_EQ(b.WingTimer, 0.0f);
    EXPECT_EQ(b.StateTimer, static_cast<float>((r1 % 100) * 0.1 + 1.0));
    EXPECT_GE(b.StateTimer, 1.0f);
    EXPECT_LE(b.StateTimer, 10.9f + 1e-5f);
    EXPECT_EQ(b.WingTargets.x, 0.0f);
    EXPECT_EQ(b.WingTargets.y, 0.0f);
    EXPECT_EQ(b.WingTargets.z, static_cast<float>(r2 % 90));
  }
}

TEST_F(LiveTest, OtherStatesAreStoredAndDrawNothing) {
  for (int32_t state : {static_cast<int32_t>(Inactive), 3, -2}) {
    SCOPED_TRACE(state);
    Butterfly b;
    RandomSeed(5);
    // Looks one value ahead and seeds again; had SetState drawn, the last check would get the
    // second value of the sequence instead.
    const int next = RandomNext();
    RandomSeed(5);
    SetState(b, state);
    EXPECT_EQ(static_cast<int32_t>(b.State), state);
    EXPECT_EQ(b.StateTimer, 0.0f);
    EXPECT_EQ(b.Speed, 2.0f);
    EXPECT_EQ(RandomNext(), next);  // no value was drawn
  }
}

TEST_F(LiveTest, ResetWaitsAtTheOriginAndKeepsTheRest) {
  Butterfly b;
  ASSERT_TRUE(InitFromSpecies(b, *one_->Species));
  // Flying sets StateTimer to 10, so its survival across Reset can be told from a cleared timer.
  SetState(b, Flying);
  b.Position = Vec3{3, 4, 5};
  b.EnteredView = true;
  b.Orientation = MatrixFromEulerDegrees(10, 20, 30);
  b.LandingTimer = 2.5f;
  b.Vertices[1].Position.y = 9.0f;
  const float stateTimer = b.StateTimer;
  Reset(b);
  EXPECT_EQ(b.State, Inactive);
  EXPECT_EQ(b.Position.x, 0.0f);
  EXPECT_EQ(b.Position.y, 0.0f);
  EXPECT_EQ(b.Position.z, 0.0f);
  EXPECT_FALSE(b.EnteredView);
  EXPECT_EQ(b.StateTimer, stateTimer);
  EXPECT_EQ(b.LandingTimer, 2.5f);
  EXPECT_EQ(b.Vertices[1].Position.y, 9.0f);
  EXPECT_EQ(0, std::memcmp(b.Orientation.m, MatrixFromEulerDegrees(10, 20, 30).m, sizeof b.Orientation.m));
  ReleaseArrays(b);
}

}  // namespace
