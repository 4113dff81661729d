#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "base/random.h"
#include "math/quat.h"
#include "scene/flight.h"
#include "scene/live.h"
#include "scene/skinning.h"
#include "tests/scene/test_species.h"

namespace {

class FlightTest : public WingedSpeciesTest {
 protected:
  void SetUp() override {
    RandomSeed(99);
    ASSERT_TRUE(InitFromSpecies(b_, *slot_->Species));
    Reset(b_);
  }
  void TearDown() override { ReleaseArrays(b_); }

  // Flying at position, still (no speed, no lift), far from its waypoint.
  void FlyStillAt(Vec3 position) {
    SetState(b_, Flying);
    b_.Position = position;
    b_.Speed = b_.TargetSpeed = 0.0f;
    b_.Lift = 0.0f;
    b_.EnteredView = true;
    b_.Target = Vec3{0, 0, 0};
    b_.Heading = Vec3{0, 0, 1};
  }
  // The Target that makes OffsetFromPointInBody give o (|o| = 100) with the
  // body at the origin in its rest orientation.
  void AimSoThatOffsetIs(float ox, float oy, bool ahead) {
    b_.Position = Vec3{};
    b_.Orientation = Matrix4{};
    const float oz = std::sqrt(100.0f * 100.0f - ox * ox - oy * oy) * (ahead ? -1.0f : 1.0f);
    b_.Target = Vec3{-ox, -oy, -oz};
  }
  static float Extent() { return slot_->Species->Extent; }

  Butterfly b_;
};

bool IsWhole(float v) { return v == std::floor(v); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(FlightTest, OffsetFromPointInBodyHasLength100InBodyAxes) {
  b_.Position = Vec3{1, 2, 3};
  b_.Orientation = MatrixFromEulerDegrees(0, 90, 0);
  const Vec3 o = OffsetFromPointInBody(b_, Vec3{1, 2, -7});  // point 10 behind in world z
  EXPECT_NEAR(std::sqrt(Vec3LengthSquared(o)), 100.0f, 1e-4f);
  const Vec3 expected = MatrixInverseRotateVector(b_.Orientation, Vec3{0, 0, 100});
  EXPECT_NEAR(o.x, expected.x, 1e-4f);
  EXPECT_NEAR(o.y, expected.y, 1e-4f);
  EXPECT_NEAR(o.z, expected.z, 1e-4f);
  const Vec3 zero = OffsetFromPointInBody(b_, b_.Position);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
}

TEST_F(FlightTest, SteerAsksForTurnRatesTowardTheWaypoint) {
  struct Row {
    float ox, oy;
    bool ahead;
    float yaw, pitch;  // desired rates
  };
  const Row rows[] = {
      {-50, 0, true, 30, 0},   {-10, 0, true, 15, 0},    {-3, 0, true, 0, 0},
      {50, 0, true, -30, 0},   {12, -40, true, -15, 30}, {0, -10, true, 0, 15},
      {0, 4.9f, true, 0, 0},   {-50, 0, false, 30, 30},  {-3, 20, false, 30, -30},
      {3, -3, false, -30, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.ox << ", " << r.oy << (r.ahead ? " ahead" : " behind"));
    b_.Angles = Vec3{};
    b_.TurnRate = Vec3{};
    AimSoThatOffsetIs(r.ox, r.oy, r.ahead);
    Steer(b_, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(b_.DesiredTurnRate.y, r.yaw);
    EXPECT_FLOAT_EQ(b_.DesiredTurnRate.x, r.pitch);
    EXPECT_EQ(b_.DesiredTurnRate.z, 0.0f);
  }
}

TEST_F(FlightTest, PitchLimitDampsOnlyTurnsAwayFromLevel) {
  struct Row {
    float pitch, raw, expected;
  };
  const Row rows[] = {{38, 30, 7.5f}, {38, -30, -30},  {42, 30, 0},     {32, 30, 15},
                      {30, 30, 30},   {-38, -30, -7.5f}, {-42, -30, 0}, {-42, 30, 30}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "pitch " << r.pitch << " rate " << r.raw);
    AimSoThatOffsetIs(-20, r.raw > 0 ? -20.0f : 20.0f, false);  // behind: no fine aim
    b_.Angles = Vec3{r.pitch, 0, 0};
    Steer(b_, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(b_.DesiredTurnRate.x, r.expected);
  }
}

TEST_F(FlightTest, TurnRatesCloseTheGapByTheTimeStep) {
  AimSoThatOffsetIs(-50, -50, false);  // desired +30 yaw and +30 pitch
  b_.Angles = Vec3{};
  b_.TurnRate = Vec3{0, 10, 0};
  Steer(b_, 30.0f, 0.1f);
  EXPECT_FLOAT_EQ(b_.TurnRate.x, 3.0f);
  EXPECT_FLOAT_EQ(b_.TurnRate.y, 12.0f);
  EXPECT_FLOAT_EQ(b_.Angles.x, 0.3f);
  EXPECT_FLOAT_EQ(b_.Angles.y, 1.2f);
}

TEST_F(FlightTest, YawWrapsOnceAroundTheCircle) {
  struct Row {
    float yaw, rate, expected;
  };
  for (const Row& r : {Row{359, 30, 1}, Row{-359, -30, -1}, Row{300, 30, 302}}) {
    SCOPED_TRACE(r.yaw);
    AimSoThatOffsetIs(r.rate > 0 ? -50.0f : 50.0f, 0, false);
    b_.Angles = Vec3{0, r.yaw, 0};
    b_.TurnRate = Vec3{0, r.rate, 0};
    b_.DesiredTurnRate = b_.TurnRate;
    Steer(b_, 30.0f, 2.0f / 30.0f);
    EXPECT_NEAR(b_.Angles.y, r.expected, 1e-4f);
  }
}

TEST_F(FlightTest, RollReturnsToLevelWithoutOvershoot) {
  for (float roll : {45.0f, -45.0f, 0.5f}) {
    for (float dt : {1.0f / 60, 1.0f / 30, 0.05f}) {
      SCOPED_TRACE(::testing::Message() << "roll " << roll << " dt " << dt);
      AimSoThatOffsetIs(-50, 0, false);
      b_.Angles = Vec3{0, 0, roll};
      b_.TurnRate = b_.DesiredTurnRate = Vec3{};
      float elapsed = 0.0f;
      while (b_.Angles.z != 0.0f && elapsed < 1.0f) {
        Steer(b_, 30.0f, dt);
        elapsed += dt;
        EXPECT_GE(b_.Angles.z * roll, 0.0f);  // never past level
      }
      EXPECT_LE(elapsed, std::fabs(roll) / 300.0f + dt + 1e-6f);
    }
  }
}

TEST_F(FlightTest, PitchStaysWithinLimitsAndHeadingFollowsTheAngles) {
  RandomSeed(3);
  for (int i = 0; i < 500; ++i) {
    b_.Angles = Vec3{static_cast<float>(RandomNext() % 200 - 100), static_cast<float>(RandomNext() % 700 - 350), 0};
    b_.Position = Vec3{static_cast<float>(RandomNext() % 40 - 20), 0, 0};
    b_.Target = Vec3{0, static_cast<float>(RandomNext() % 40 - 20), static_cast<float>(RandomNext() % 40 - 20)};
    b_.TurnRate = Vec3{static_cast<float>(RandomNext() % 60 - 30), 0, 0};
    Steer(b_, 30.0f, 1.0f / 60);
    ASSERT_GE(b_.Angles.x, -45.0f);
    ASSERT_LE(b_.Angles.x, 45.0f);
    const double p = b_.Angles.x * 0.017453292519943295, y = b_.Angles.y * 0.017453292519943295;
    if (b_.Angles.z == 0.0f) {
      EXPECT_NEAR(b_.Heading.x, std::cos(p) * std::sin(y), 1e-5);
      EXPECT_NEAR(b_.Heading.y, std::sin(p), 1e-5);
      EXPECT_NEAR(b_.Heading.z, std::cos(p) * std::cos(y), 1e-5);
    }
    EXPECT_NEAR(Vec3LengthSquared(b_.Heading), 1.0f, 1e-5f);
  }
}

TEST_F(FlightTest, LandingPlanesClampAndSettle) {
  struct Row {
    const char* name;
    Vec3 position;
    float landingTimer;
    FlightState state;
    float z;
    float yaw;  // when settled
  };
  const Row rows[] = {
      {"back, timer running", {0, 0, -40.3f}, 1.0f, Flying, -40.0f, 0},
      {"back, exactly on the plane", {0, 0, -40.0f}, -1.0f, Flying, -40.0f, 0},
      {"back, settles", {0, 0, -40.3f}, -1.0f, Settled, -40.0f, 180.0f},
      {"front, timer running", {0, 0, 32.4f}, 1.0f, Flying, 32.0f, 0},
      {"front, settles", {0, 0, 32.4f}, -1.0f, Settled, 32.0f, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FlyStillAt(r.position);
    b_.LandingTimer = r.landingTimer;
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_EQ(b_.State, r.state);
    EXPECT_EQ(b_.Position.z, r.z);
    if (r.state == Settled) {
      EXPECT_EQ(b_.Angles.x, 90.0f);
      EXPECT_EQ(b_.Angles.y, r.yaw);
      EXPECT_TRUE(IsWhole(b_.Angles.z));
      EXPECT_GE(b_.Angles.z, -45.0f);
      EXPECT_LE(b_.Angles.z, 44.0f);
      EXPECT_EQ(b_.SettleBlend, 0.0f);
      const Matrix4 to = QuatToMatrix(b_.SettleTo);
      const Matrix4 euler = MatrixFromEulerDegrees(90, r.yaw, b_.Angles.z);
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(to.m[k], euler.m[k], 1e-9);
    }
    b_.Position = Vec3{};
    SetState(b_, Inactive);
  }
}

TEST_F(FlightTest, PlaneNearTheViewEdgeWaitsAgain) {
  // The view's half-width is 55.23 at z = -40 and 15.46 at z = 32: just
  // inside those, but by less than half the extent.
  for (float z : {-40.3f, 32.4f}) {
    const float x = z < 0 ? 55.23f - 0.3f : 15.46f - 0.3f;
    SCOPED_TRACE(z);
    FlyStillAt(Vec3{x, 0, z});
    b_.LandingTimer = -0.5f;
    ASSERT_TRUE(SphereInFrustum(FrustumPlanes, x, 0, z, 0.0f));
    ASSERT_FALSE(SphereInFrustum(FrustumPlanes, x, 0, z < 0 ? -40.0f : 32.0f, -0.5f * Extent()));
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_EQ(b_.State, Flying);
    EXPECT_TRUE(IsWhole(b_.LandingTimer));
    EXPECT_GE(b_.LandingTimer, 2.0f);
    EXPECT_LE(b_.LandingTimer, 7.0f);
  }
}

TEST_F(FlightTest, SettlingFrameNearTheWaypointRestsTenSeconds) {
  FlyStillAt(Vec3{0, 0, -40.3f});
  b_.Target = Vec3{1, 1, -40};
  b_.LandingTimer = -1.0f;
  UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
  EXPECT_EQ(b_.State, Settled);
  EXPECT_EQ(b_.StateTimer, 10.0f);
}

TEST_F(FlightTest, SettlingTurnsIntoTheRestingPose) {
  FlyStillAt(Vec3{0, 0, -40.3f});
  b_.LandingTimer = -1.0f;
  UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
  ASSERT_EQ(b_.State, Settled);
  b_.StateTimer = 100.0f;
  float blend = 0.0f;
  int frames = 0;
  while (blend < 1.0f && frames < 100) {
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_GT(b_.SettleBlend, blend);
    EXPECT_LE(b_.SettleBlend, 1.0f);
    blend = b_.SettleBlend;
    ++frames;
  }
  EXPECT_EQ(frames, 6);  // 10 per second: 0.1 s
  const Matrix4 rest = QuatToMatrix(b_.SettleTo);
  EXPECT_EQ(0, std::memcmp(b_.Orientation.m, rest.m, sizeof rest.m));
  EXPECT_EQ(b_.Position.z, -40.0f);
}

TEST_F(FlightTest, TakeOffHeadsAwayFromThePlaneFromRest) {
  for (float z : {-40.0f, 32.0f}) {
    SCOPED_TRACE(z);
    SetState(b_, Settled);
    b_.Position = Vec3{1, 2, z};
    b_.Heading = Vec3{0.3f, 0.2f, 0.5f};
    b_.StateTimer = 0.001f;
    b_.SettleBlend = 1.0f;
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_EQ(b_.State, Flying);
    EXPECT_EQ(b_.Heading.x, 0.3f);
    EXPECT_EQ(b_.Heading.y, 0.2f);
    EXPECT_EQ(b_.Heading.z, z < 0 ? 1.0f : -1.0f);
    EXPECT_EQ(b_.Speed, 0.0f);
    EXPECT_EQ(b_.StateTimer, 10.0f);
    EXPECT_TRUE(IsWhole(b_.LandingTimer));
    EXPECT_GE(b_.LandingTimer, 5.0f);
    EXPECT_LE(b_.LandingTimer, 24.0f);
  }
}

TEST_F(FlightTest, FarOutsideTheViewRedrawsTheWaypointEveryFrame) {
  FlyStillAt(Vec3{120, 0, 0});
  b_.EnteredView = false;
  for (int frame = 0; frame < 20; ++frame) {
    b_.StateTimer = 4.0f;
    const Vec3 before = b_.Target;
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_EQ(b_.StateTimer, 10.0f);
    EXPECT_FALSE(before.x == b_.Target.x && before.y == b_.Target.y && before.z == b_.Target.z);
    EXPECT_GE(b_.Target.x, -40.0f);
    EXPECT_LE(b_.Target.x, 39.9f + 1e-4f);
    EXPECT_GE(b_.Target.y, -40.0f);
    EXPECT_LE(b_.Target.y, 39.9f + 1e-4f);
    EXPECT_GE(b_.Target.z, -20.0f);
    EXPECT_LE(b_.Target.z, 19.9f + 1e-4f);
    EXPECT_FALSE(b_.EnteredView);
  }
}

// A new waypoint takes the next four draws in this order: z, y, x, then the
// target pace. Seeded rows, so that any two draws swapped give other values.
TEST_F(FlightTest, NewWaypointDrawsZThenYThenXThenPace) {
  struct Row {
    uint32_t seed;
    Vec3 target;
    float pace;
  };
  // Seed 1 draws 41, 18467, 6334, 26500; seed 99 draws 361, 23235, 20319,
  // 25409; seed 2024 draws 6648, 4542, 2449, 13336.
  const Row rows[] = {{1, {33.4f, -33.3f, -15.9f}, 1.5f},
                      {99, {-8.1f, -36.5f, 16.1f}, 0.59f},
                      {2024, {-35.1f, 14.2f, 4.8f}, 1.86f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seed);
    FlyStillAt(Vec3{0, 0, 0});  // at its waypoint: a new one is due
    RandomSeed(row.seed);
    UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
    EXPECT_FLOAT_EQ(b_.Target.z, row.target.z);
    EXPECT_FLOAT_EQ(b_.Target.y, row.target.y);
    EXPECT_FLOAT_EQ(b_.Target.x, row.target.x);
    EXPECT_FLOAT_EQ(b_.TargetPace, row.pace);
    EXPECT_EQ(b_.StateTimer, 10.0f);
  }
}

TEST_F(FlightTest, OnceInViewAMoveOutIsUndone) {
  FlyStillAt(Vec3{30, 0, 0});
  b_.Heading = Vec3{1, 0, 0};
  b_.Speed = b_.TargetSpeed = 1000.0f;
  b_.Lift = 100.0f;
  b_.StateTimer = 5.0f;
  UpdateFlight(b_, FrustumPlanes, 0.75f, 0.05f);
  EXPECT_EQ(b_.Position.x, 30.0f);
  EXPECT_EQ(b_.Position.y, 0.0f);  // the lift of that frame too
  EXPECT_EQ(b_.Position.z, 0.0f);
  // Before it has come into view it moves freely.
  FlyStillAt(Vec3{30, 0, 0});
  b_.EnteredView = false;
  b_.Position = Vec3{200, 0, 0};
  b_.Heading = Vec3{1, 0, 0};
  b_.Speed = b_.TargetSpeed = 100.0f;
  UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 30);
  EXPECT_GT(b_.Position.x, 203.0f);
  EXPECT_FALSE(b_.EnteredView);
}

TEST_F(FlightTest, WingsBeatAsMirrorImagesAndLiftStaysBounded) {
  FlyStillAt(Vec3{0, 0, 0});
  const int32_t left = slot_->Species->LeftWingJoint, right = slot_->Species->RightWingJoint;
  bool stroked = false;
  for (int frame = 0; frame < 2000; ++frame) {
    const float before = b_.WingAngles.z;
    const float targetBefore = b_.WingTargets.z;
    const float dt = frame % 7 == 0 ? 1.0f / 30 : 1.0f / 60;
    b_.StateTimer = 5.0f;
    UpdateFlight(b_, FrustumPlanes, 0.75f, dt);
    if (b_.State != Flying) break;
    const Matrix4 t = MatrixTranspose(b_.Poses[left].Animation);
    ASSERT_EQ(0, std::memcmp(t.m, b_.Poses[right].Animation.m, sizeof t.m));
    ASSERT_GE(b_.Lift, -100.0f);
    ASSERT_LE(b_.Lift, 100.0f);
    // A new stroke begins only with the wings below 10 degrees.
    if (targetBefore == 0.0f && b_.WingTargets.z == 140.0f) {
      EXPECT_LT(before, 10.0f);
      stroked = true;
    }
  }
  EXPECT_TRUE(stroked);
}

// Any step longer than the bound moves a butterfly as far as the bound; a
// negative or undefined one as far as none.
TEST_F(FlightTest, TimeStepIsBounded) {
  struct Row {
    float step, same;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Row rows[] = {{3600, 0.2f}, {5, 0.2f}, {inf, 0.2f}, {-1, 0}, {nan, 0}, {-inf, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.step);
    Butterfly a, b;
    for (Butterfly* x : {&a, &b}) {
      ASSERT_TRUE(InitFromSpecies(*x, *slot_->Species));
      RandomSeed(11);
      SetState(*x, Flying);
      x->Position = Vec3{5, 5, 5};
      x->Target = Vec3{-10, 0, 0};
      x->EnteredView = true;
    }
    RandomSeed(12);
    for (int i = 0; i < 30; ++i) UpdateFlight(a, FrustumPlanes, 0.75f, r.step);
    RandomSeed(12);
    for (int i = 0; i < 30; ++i) UpdateFlight(b, FrustumPlanes, 0.75f, r.same);
    EXPECT_EQ(a.Position.x, b.Position.x);
    EXPECT_EQ(a.Position.y, b.Position.y);
    EXPECT_EQ(a.Position.z, b.Position.z);
    EXPECT_EQ(a.WingAngles.z, b.WingAngles.z);
    EXPECT_EQ(a.Lift, b.Lift);
    EXPECT_TRUE(Finite(a.Position));
    ReleaseArrays(a);
    ReleaseArrays(b);
  }
}

// Just behind the back plane the view is wider than on it: a move that is in
// view there but not once held on the plane is undone, so a butterfly pressed
// against the plane cannot creep out of view sideways.
TEST_F(FlightTest, HeldOnTheBackPlaneItStaysInView) {
  const double slope = std::tan(22.5 * 0.017453292519943295) * 4.0 / 3.0;
  const double margin = 2.0 * Extent() / std::cos(std::atan(slope));  // 2e, measured along x
  const float x0 = static_cast<float>((60.0 + 40.0) * slope + margin - 0.01);
  ASSERT_TRUE(SphereInFrustum(FrustumPlanes, x0, 0, -40, 2.0f * Extent()));
  FlyStillAt(Vec3{x0, 0, -40});
  const float length = std::sqrt(0.2f * 0.2f + 1.0f);
  b_.Heading = Vec3{0.2f / length, 0, -1.0f / length};
  b_.Speed = b_.TargetSpeed = length * 60.0f;  // (0.2, 0, -1) in a frame of 1/60 s
  b_.StateTimer = 5.0f;
  ASSERT_TRUE(SphereInFrustum(FrustumPlanes, x0 + 0.2f, 0, -41, 2.0f * Extent()));
  ASSERT_FALSE(SphereInFrustum(FrustumPlanes, x0 + 0.2f, 0, -40, 2.0f * Extent()));
  UpdateFlight(b_, FrustumPlanes, 0.75f, 1.0f / 60);
  EXPECT_EQ(b_.Position.x, x0);
  EXPECT_EQ(b_.Position.z, -40.0f);
  EXPECT_TRUE(SphereInFrustum(FrustumPlanes, b_.Position.x, b_.Position.y, b_.Position.z, 2.0f * Extent()));
}

// Without joints named exactly "wingl" and "wingr" the wings keep their rest
// pose and the lift keeps its value.
TEST_F(FlightTest, SpeciesWithoutWingsFliesInItsRestPose) {
  TestModel model = WingedModel();
  model.Joints[1].Name = "wingL";
  model.Joints[2].Name = "wingr ";
  SpeciesSlot slot;
  ASSERT_TRUE(LoadSpeciesFile(*folder_, "wingless.bfly", SpeciesBytes(model), slot));
  ASSERT_EQ(slot.Species->LeftWingJoint, 0);
  Butterfly b;
  ASSERT_TRUE(InitFromSpecies(b, *slot.Species));
  SetState(b, Flying);
  b.EnteredView = true;
  for (int frame = 0; frame < 120; ++frame) UpdateFlight(b, FrustumPlanes, 0.75f, 1.0f / 60);
  EXPECT_EQ(b.Lift, -100.0f);
  EXPECT_EQ(b.WingAngles.z, 0.0f);
  Butterfly rest;
  ASSERT_TRUE(InitFromSpecies(rest, *slot.Species));
  ComputeJointMatrices(rest);
  ApplySkinning(rest);
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    EXPECT_NEAR(b.Vertices[i].Position.x, rest.Vertices[i].Position.x, 1e-5f);
    EXPECT_NEAR(b.Vertices[i].Position.y, rest.Vertices[i].Position.y, 1e-5f);
    EXPECT_NEAR(b.Vertices[i].Position.z, rest.Vertices[i].Position.z, 1e-5f);
  }
  ReleaseArrays(b);
  ReleaseArrays(rest);
  ReleaseSpecies(slot);
}

// A slow frame runs as equal passes of at most 1/30 s, the mesh posed once.
TEST_F(FlightTest, SlowFrameRunsInShortPasses) {
  Butterfly a, b;
  for (Butterfly* x : {&a, &b}) {
    ASSERT_TRUE(InitFromSpecies(*x, *slot_->Species));
    RandomSeed(21);
    SetState(*x, Flying);
    x->Position = Vec3{1, 2, 3};
    x->Target = Vec3{-10, 5, 0};
  }
  RandomSeed(22);
  UpdateFlight(a, FrustumPlanes, 0.75f, 0.1f);
  RandomSeed(22);
  for (int i = 0; i < 3; ++i) FlightPass(b, FrustumPlanes, 0.75f, 0.1f / 3);
  PoseWings(b);
  EXPECT_EQ(a.Position.x, b.Position.x);
  EXPECT_EQ(a.Position.y, b.Position.y);
  EXPECT_EQ(a.Position.z, b.Position.z);
  EXPECT_EQ(a.WingAngles.z, b.WingAngles.z);
  EXPECT_EQ(0, std::memcmp(a.Vertices.get(), b.Vertices.get(), a.VertexCount * sizeof(MeshVertex)));
  ReleaseArrays(a);
  ReleaseArrays(b);
}

}  // namespace
