// The planar shadow projection and the shadow's fading with height.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/butterfly_draw.h"
#include "draw/shadow.h"

namespace {

// The homogeneous image of (x, y, z, 1) under m.
void Project(const Matrix4& m, const double p[3], double out[4]) {
  for (int r = 0; r < 4; ++r) out[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
}

TEST(ShadowMatrix, OverheadLightFlattensOntoTheBackdropPlane) {
  const float light[4] = {0.0f, 0.0f, 100.0f, 0.0f};
  const Matrix4 m = BuildShadowMatrix(ShadowPlane, light);
  const double expected[16] = {100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, -4050, 100};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m.m[i], expected[i]) << "entry " << i;
  const double point[3] = {3, -7, 12};
  double image[4];
  Project(m, point, image);
  EXPECT_DOUBLE_EQ(image[0], 300);
  EXPECT_DOUBLE_EQ(image[1], -700);
  EXPECT_DOUBLE_EQ(image[2], -4050);
  EXPECT_DOUBLE_EQ(image[3], 100);
  EXPECT_DOUBLE_EQ(image[2] / image[3], -40.5);
}

TEST(ShadowMatrix, EveryProjectedPointLiesOnThePlaneAndOnTheLightRay) {
  struct Row {
    const char* name;
    float plane[4];
    float light[4];
  };
  const Row rows[] = {
      {"overhead direction", {0, 0, 1, 40.5f}, {0, 0, 100, 0}},
      {"slanted direction", {0, 0, 1, 40.5f}, {30, -20, 100, 0}},
      {"point light", {0, 0, 1, 40.5f}, {5, 10, 100, 1}},
      {"tilted plane", {0.6f, 0, 0.8f, 12}, {-3, 40, 90, 0}},
      {"floor plane, point light", {0, 1, 0, 25}, {1, 50, 2, 1}},
  };
  const double points[][3] = {{0, 0, 0}, {3, -7, 12}, {-20, 15, -39}, {8.5, 0.25, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Matrix4 m = BuildShadowMatrix(row.plane, row.light);
    for (const auto& p : points) {
      double h[4];
      Project(m, p, h);
      ASSERT_GT(std::fabs(h[3]), 1e-9);
      const double q[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
      const double side = row.plane[0] * q[0] + row.plane[1] * q[1] + row.plane[2] * q[2] + row.plane[3];
      EXPECT_NEAR(side, 0.0, 1e-6);
      // The image lies on the line from the light through the point: for a
      // direction, q - p is parallel to it; for a point light, q - L to p - L.
      double a[3], b[3];
      for (int i = 0; i < 3; ++i) {
        a[i] = q[i] - (row.light[3] == 0 ? p[i] : row.light[i]);
        b[i] = row.light[3] == 0 ? row.light[i] : p[i] - row.light[i];
      }
      const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      EXPECT_NEAR(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), 0.0, 1e-6);
    }
  }
}

// The scene's view (45° high, 16:9, near 0.5, far 150, the eye at z = 60):
// the shadow pass's planes hold a butterfly exactly when its shadow, at
// (x, y, -40.5) under the overhead light, is in view, wherever the
// butterfly itself is.
TEST(ShadowCasterView, HoldsThePointsWhoseShadowIsInView) {
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  float projection[16] = {};
  projection[0] = static_cast<float>(f * 9.0 / 16.0);
  projection[5] = static_cast<float>(f);
  projection[10] = static_cast<float>(150.5 / -149.5);
  projection[11] = -1.0f;
  projection[14] = static_cast<float>(150.0 / -149.5);
  const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -60, 1};
  FrustumPlanesRecord view;
  ExtractFrustumFrom(projection, modelview, &view);
  const FrustumPlanesRecord casters = ShadowCasterView(view, 0.0f, 0.0f, 100.0f);
  // At the backdrop (100.5 from the eye) the view reaches about ±74.3
  // across and ±41.6 up and down.
  const struct {
    const char* name;
    float x, y, z;
    bool butterflyInView, shadowInView;
  } rows[] = {
      {"middle", 0, 0, -30, true, true},
      {"beside the eye, shadow in view", 0, 40, 50, false, true},
      {"beyond the far plane, shadow in view", 10, 10, -120, false, true},
      {"low at the right edge, shadow past it", 80, 0, -60, true, false},
      {"shadow just inside the left edge", -74, 0, -45, true, true},
      {"shadow just past the left edge", -74.6f, 0, -45, true, false},
      {"shadow just inside the top edge", 0, 41.4f, -45, true, true},
      {"shadow just past the top edge", 0, 41.8f, -45, true, false},
      {"shadow past the bottom edge", 0, -45, 10, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(PointInFrustum(view, r.x, r.y, r.z), r.butterflyInView);
    ASSERT_EQ(PointInFrustum(view, r.x, r.y, -40.5f), r.shadowInView);
    EXPECT_EQ(PointInFrustum(casters, r.x, r.y, r.z), r.shadowInView);
  }
}

TEST(ShadowAlpha, FadesWithHeightAboveTheBackdrop) {
  struct Row {
    float z;
    float alpha;
  };
  const Row rows[] = {{-60, 1.0f}, {-40, 0.5f}, {-21, 0.025f}, {-30, 0.25f}, {-40.5f, 0.5125f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.z);
    EXPECT_NEAR(ShadowAlpha(row.z), row.alpha, 1e-6f);
  }
  // At -20 and above nothing is left to draw.
  for (float z : {-20.0f, -19.0f, 0.0f, 30.0f}) EXPECT_LE(ShadowAlpha(z), 0.0f) << z;
}

}  // namespace
