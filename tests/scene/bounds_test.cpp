#include "scene/bounds.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "base/random.h"
#include "scene/flight.h"
#include "scene/live.h"
#include "scene/skeleton.h"
#include "tests/scene/test_species.h"

namespace {

double Distance(Vec3 a, double x, double y, double z) {
  return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

// Two joints and five vertices: three on the joints, one on no joint and
// one on a joint past the skeleton (also moved by none).
struct HandMade {
  Skeleton skeleton;
  Butterfly b;
  HandMade() {
    skeleton.JointCount = 2;
    skeleton.Joints.reset(new SkeletonJoint[2]);
    b.Skeleton = &skeleton;
    b.Poses.reset(new JointPose[2]);
    const struct {
      Vec3 p;
      int8_t joint;
    } vertices[] = {{{3, 4, 0}, 0}, {{1, 0, 0}, 0}, {{0, 0, 2}, 1}, {{0, 6, 8}, -1}, {{0, 0, -12}, 7}};
    b.VertexCount = 5;
    b.Vertices.reset(new MeshVertex[5]);
    for (int i = 0; i < 5; ++i) {
      b.Vertices[i].Position = vertices[i].p;
      b.Vertices[i].Joint = vertices[i].joint;
    }
  }
};

TEST(ButterflyBounds, ReachIsTheFarthestVertexOfEachJointAndOfNone) {
  HandMade h;
  MeasureReach(h.b);
  EXPECT_TRUE(h.b.ReachMeasured);
  EXPECT_FLOAT_EQ(h.b.Poses[0].Reach, 5.0f);
  EXPECT_FLOAT_EQ(h.b.Poses[1].Reach, 2.0f);
  EXPECT_FLOAT_EQ(h.b.LooseReach, 12.0f);
}

// The sphere follows the joints' World matrices and the orientation: its
// centre is where the model origin is drawn, its radius the farthest a
// joint's vertices can be carried, stretched by the orientation.
TEST(ButterflyBounds, SphereFollowsTheJointsAndTheOrientation) {
  HandMade h;
  MeasureReach(h.b);
  h.b.Position = Vec3{4, 5, 6};
  // Orientation: a quarter turn about z, doubled, moved by (1, 2, 3).
  h.b.Orientation.m[0] = 0;
  h.b.Orientation.m[1] = 2;
  h.b.Orientation.m[4] = -2;
  h.b.Orientation.m[5] = 0;
  h.b.Orientation.m[10] = 2;
  MatrixSetTranslation(h.b.Orientation, 1, 2, 3);
  const struct {
    const char* name;
    double tx;  // joint 1's World moves it along x by this
    float radius;
  } rows[] = {
      {"loose vertices farthest", 0, 2 * 12.0f},
      {"joint 1 carried 30 out", 30, 2 * 32.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    h.b.Poses[1].World = MatrixFromEulerDegrees(0, 90, 0);
    h.b.Poses[1].World.m[12] = r.tx;
    Vec3 centre;
    float radius = 0;
    ASSERT_TRUE(PosedSphere(h.b, &centre, &radius));
    EXPECT_FLOAT_EQ(centre.x, 5);
    EXPECT_FLOAT_EQ(centre.y, 7);
    EXPECT_FLOAT_EQ(centre.z, 9);
    EXPECT_NEAR(radius, r.radius, 1e-4);
  }
}

TEST(ButterflyBounds, UnknownBoundsMayAlwaysShow) {
  FrustumPlanesRecord view;  // a box: |x|, |y|, |z| below 10
  const float planes[6][4] = {{-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10},
                              {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
  for (int p = 0; p < 6; ++p) {
    for (int c = 0; c < 4; ++c) view.Plane[p][c] = planes[p][c];
  }
  HandMade h;
  MeasureReach(h.b);
  h.b.Position = Vec3{100, 0, 0};
  EXPECT_FALSE(MayShowIn(h.b, view)) << "far outside, bounds known";
  Vec3 centre;
  float radius = 0;
  const struct {
    const char* name;
    void (*spoil)(Butterfly&);
  } rows[] = {
      {"never measured", [](Butterfly& b) { b.ReachMeasured = false; }},
      {"projective orientation", [](Butterfly& b) { b.Orientation.m[3] = 0.5; }},
      {"flown to NaN", [](Butterfly& b) { b.Position.x = std::numeric_limits<float>::quiet_NaN(); }},
      {"flown to infinity",
       [](Butterfly& b) { b.Position.x = std::numeric_limits<float>::infinity(); }},
      {"a joint's matrix NaN",
       [](Butterfly& b) { b.Poses[1].World.m[0] = std::numeric_limits<double>::quiet_NaN(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    HandMade spoilt;
    MeasureReach(spoilt.b);
    spoilt.b.Position = Vec3{100, 0, 0};
    r.spoil(spoilt.b);
    EXPECT_TRUE(MayShowIn(spoilt.b, view));
  }
  h.b.ReachMeasured = false;
  EXPECT_FALSE(PosedSphere(h.b, &centre, &radius));
}

class FlyingBounds : public WingedSpeciesTest {
 protected:
  void SetUp() override {
    RandomSeed(7);
    ASSERT_TRUE(InitFromSpecies(b_, species()));
    Reset(b_);
    SetState(b_, Flying);
    b_.Position = Vec3{0, 0, -15};
    b_.EnteredView = true;
  }
  void TearDown() override { ReleaseArrays(b_); }
  Butterfly b_;
};

// Every vertex as flight poses it (wings beating, the body turning) lies in
// the sphere, and the sphere is not much larger than the butterfly.
TEST_F(FlyingBounds, SphereHoldsEveryPosedVertexInFlight) {
  int settled = 0;
  for (int frame = 0; frame < 600; ++frame) {
    UpdateFlight(b_, FrustumPlanes, 1.0f, 1.0f / 30);
    if (b_.State == Settled) ++settled;
    Vec3 centre;
    float radius = 0;
    ASSERT_TRUE(PosedSphere(b_, &centre, &radius));
    double farthest = 0;
    const double* o = b_.Orientation.m;
    for (uint32_t i = 0; i < b_.VertexCount; ++i) {
      const Vec3 v = b_.Vertices[i].Position;
      const double x = b_.Position.x + o[0] * v.x + o[4] * v.y + o[8] * v.z + o[12];
      const double y = b_.Position.y + o[1] * v.x + o[5] * v.y + o[9] * v.z + o[13];
      const double z = b_.Position.z + o[2] * v.x + o[6] * v.y + o[10] * v.z + o[14];
      const double d = Distance(centre, x, y, z);
      ASSERT_LE(d, radius * (1 + 1e-5)) << "frame " << frame << " vertex " << i;
      farthest = std::max(farthest, d);
    }
    ASSERT_LE(radius, 1.5 * farthest) << "frame " << frame;
  }
  EXPECT_GT(settled, 0) << "the run never posed a settled butterfly";
}

// The scene camera's view, a sphere's width from each of its planes: wholly
// outside is left out, straddling the plane or inside is kept.
TEST_F(FlyingBounds, ShowsUnlessWhollyOutsideAPlane) {
  UpdateFlight(b_, FrustumPlanes, 1.0f, 1.0f / 30);
  b_.Orientation = MatrixFromEulerDegrees(20, 130, -10);
  Vec3 centre;
  float r = 0;
  ASSERT_TRUE(PosedSphere(b_, &centre, &r));
  ASSERT_GT(r, 1.0f);
  const char* names[6] = {"right", "left", "bottom", "top", "far", "near"};
  const Vec3 middle{0, 0, -15};
  const struct {
    const char* name;
    float inward;  // centre's distance inside the plane, in radii
    bool shows;
  } rows[] = {{"outside", -1.25f, false}, {"straddling", -0.75f, true}, {"inside", 0.5f, true}};
  for (int p = 0; p < 6; ++p) {
    const float* n = FrustumPlanes.Plane[p];
    const float onPlane = n[0] * middle.x + n[1] * middle.y + n[2] * middle.z + n[3];
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(names[p]) + ", " + row.name);
      const float s = row.inward * r - onPlane;
      b_.Position = Vec3{middle.x + n[0] * s, middle.y + n[1] * s, middle.z + n[2] * s};
      EXPECT_EQ(MayShowIn(b_, FrustumPlanes), row.shows);
    }
  }
}

}  // namespace
