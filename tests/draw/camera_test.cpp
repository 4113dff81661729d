// The scene camera's frustum against a real GL context at 800×600.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/camera.h"
#include "base/engine_info.h"
#include "platform/gl.h"
#include "support/headless_gl/headless_gl.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(800, 600, &gl_, error, sizeof error)) << error;
    EngineInfo.Width = 800;
    EngineInfo.Height = 600;
    SetProjection(1.0f);
    PlaceCamera();
    ExtractFrustum();
  }
  void TearDown() override {
    HeadlessGlDestroy(&gl_);
    FrustumPlanes = FrustumPlanesRecord{};
  }
  HeadlessGl gl_;
};

TEST_F(CameraTest, PointsInsideAndOutside) {
  struct Row {
    float x, y, z;
    bool inside;
  };
  const Row rows[] = {
      {0, 0, 0, true},      {0, 0, -89, true},   {0, 0, -91, false},  {0, 0, 59.6f, false},
      {0, 24, 0, true},     {0, 26, 0, false},   {0, -24, 0, true},   {0, -26, 0, false},
      {33, 0, 0, true},     {34, 0, 0, false},   {-33, 0, 0, true},   {-34, 0, 0, false},
      {0, 0, 59.4f, true},  {0, 0, 61, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x << ", " << r.y << ", " << r.z << ")");
    EXPECT_EQ(PointInFrustum(FrustumPlanes, r.x, r.y, r.z), r.inside);
  }
}

TEST_F(CameraTest, PlanesAreNormalisedAndFaceInwards) {
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    const float* q = FrustumPlanes.Plane[p];
    EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 1.0, 1e-5);
  }
  // Near faces the scene (-z), far faces the eye (+z); sides in the stated order.
  EXPECT_NEAR(FrustumPlanes.Plane[PlaneNear][2], -1.0f, 1e-5f);
  EXPECT_NEAR(FrustumPlanes.Plane[PlaneFar][2], 1.0f, 1e-5f);
  EXPECT_LT(FrustumPlanes.Plane[PlaneRight][0], 0.0f);
  EXPECT_GT(FrustumPlanes.Plane[PlaneLeft][0], 0.0f);
  EXPECT_GT(FrustumPlanes.Plane[PlaneBottom][1], 0.0f);
  EXPECT_LT(FrustumPlanes.Plane[PlaneTop][1], 0.0f);
  // Signed distances: the near plane is 59.5 from the origin, the far 90.
  EXPECT_NEAR(FrustumPlanes.Plane[PlaneNear][3], 59.5f, 1e-3f);
  EXPECT_NEAR(FrustumPlanes.Plane[PlaneFar][3], 90.0f, 1e-2f);
}

TEST_F(CameraTest, SphereTouchingFromOutsideIsOutside) {
  EXPECT_TRUE(SphereInFrustum(FrustumPlanes, 0, 26, 0, 2.0f));
  EXPECT_FALSE(SphereInFrustum(FrustumPlanes, 0, 26, 0, 0.5f));
  // Exactly on the top plane: the point test is strict, the sphere test is not.
  const float* top = FrustumPlanes.Plane[PlaneTop];
  const float y = -top[3] / top[1];
  const float s = top[1] * y + top[3];
  if (s == 0.0f) {
    EXPECT_FALSE(PointInFrustum(FrustumPlanes, 0, y, 0));
    EXPECT_TRUE(SphereInFrustum(FrustumPlanes, 0, y, 0, 0.001f));
  }
}

TEST(CameraPlanes, ZeroPlanesBeforeTheFirstFrame) {
  FrustumPlanes = FrustumPlanesRecord{};
  EXPECT_FALSE(PointInFrustum(FrustumPlanes, 0, 0, 0));
  EXPECT_TRUE(SphereInFrustum(FrustumPlanes, 0, 0, 0, 1.0f));
  EXPECT_TRUE(SphereInFrustum(FrustumPlanes, 100, 100, 100, 0.01f));
}

// A plane lying exactly through a point: set it by hand so the test is exact.
TEST(CameraPlanes, PointExactlyOnAPlaneIsOutside) {
  FrustumPlanesRecord planes;
  for (auto& p : planes.Plane) {
    p[0] = 0; p[1] = 0; p[2] = 1; p[3] = 10;  // z > -10
  }
  FrustumPlanes = planes;
  EXPECT_TRUE(PointInFrustum(FrustumPlanes, 0, 0, -9));
  EXPECT_FALSE(PointInFrustum(FrustumPlanes, 0, 0, -10));
  EXPECT_TRUE(SphereInFrustum(FrustumPlanes, 0, 0, -11, 1.5f));
  EXPECT_FALSE(SphereInFrustum(FrustumPlanes, 0, 0, -11, 1.0f));  // touching from outside
  FrustumPlanes = FrustumPlanesRecord{};
}

}  // namespace
