#include "math/frustum.h"

#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The scene's kind of view: 45° high, 16:9, near 1, far 100, the eye at
// z = 50 looking down -z (column-major, as GL keeps them).
FrustumPlanesRecord SceneView() {
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  const double aspect = 16.0 / 9.0, zNear = 1.0, zFar = 100.0;
  float projection[16] = {};
  projection[0] = static_cast<float>(f / aspect);
  projection[5] = static_cast<float>(f);
  projection[10] = static_cast<float>((zFar + zNear) / (zNear - zFar));
  projection[11] = -1.0f;
  projection[14] = static_cast<float>(2.0 * zFar * zNear / (zNear - zFar));
  float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50, 1};
  FrustumPlanesRecord view;
  ExtractFrustumFrom(projection, modelview, &view);
  return view;
}

const double Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Points near each plane of the view, inside and outside it, carried by a
// translation: the carried planes hold a point exactly when the view holds
// its image.
TEST(FrustumThrough, PlanesHoldAPointWhenTheViewHoldsItsImage) {
  const FrustumPlanesRecord view = SceneView();
  double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 5, 1};
  FrustumPlanesRecord through;
  FrustumThrough(view, shift, &through);
  // At depth d (z = 50 - d) the view reaches ±d·tan(22.5°)·16/9 across
  // and ±d·tan(22.5°) up and down.
  const double t = std::tan(22.5 * 3.14159265358979323846 / 180.0);
  const struct {
    const char* name;
    float x, y, z;  // the image, in the view's space
    bool inside;
  } rows[] = {
      {"middle", 0, 0, 0, true},
      {"right, inside", float(50 * t * 16 / 9 - 0.1), 0, 0, true},
      {"right, outside", float(50 * t * 16 / 9 + 0.1), 0, 0, false},
      {"left, inside", float(-50 * t * 16 / 9 + 0.1), 0, 0, true},
      {"left, outside", float(-50 * t * 16 / 9 - 0.1), 0, 0, false},
      {"bottom, inside", 0, float(-50 * t + 0.1), 0, true},
      {"bottom, outside", 0, float(-50 * t - 0.1), 0, false},
      {"top, inside", 0, float(50 * t - 0.1), 0, true},
      {"top, outside", 0, float(50 * t + 0.1), 0, false},
      {"far, inside", 0, 0, -49.9f, true},
      {"far, outside", 0, 0, -50.1f, false},
      {"near, inside", 0, 0, 48.9f, true},
      {"near, outside", 0, 0, 49.1f, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(PointInFrustum(view, r.x, r.y, r.z), r.inside);
    EXPECT_EQ(PointInFrustum(through, r.x - 3, r.y + 2, r.z - 5), r.inside);
    // Still distances: a sphere reaching 0.2 past the point crosses the plane.
    EXPECT_TRUE(SphereInFrustum(through, r.x - 3, r.y + 2, r.z - 5, 0.2f));
  }
  FrustumPlanesRecord same;
  FrustumThrough(view, Identity, &same);
  for (int p = 0; p < 6; ++p) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(same.Plane[p][c], view.Plane[p][c], 1e-6) << p << c;
  }
}

// Flattening every point onto z = k (as a shadow does) leaves the near and
// far planes without a direction: they hold every point when z = k lies
// between them and none when it lies beyond one.
TEST(FrustumThrough, FlatteningMakesConstantPlanes) {
  const FrustumPlanesRecord view = SceneView();
  const struct {
    const char* name;
    double k;
    bool nearHolds, farHolds;
  } rows[] = {
      {"between", -20, true, true},
      {"behind the far plane", -60, true, false},
      {"before the near plane", 49.5, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    double flatten[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, r.k, 1};
    FrustumPlanesRecord through;
    FrustumThrough(view, flatten, &through);
    for (int p : {PlaneNear, PlaneFar}) {
      const bool holds = p == PlaneNear ? r.nearHolds : r.farHolds;
      SCOPED_TRACE(p == PlaneNear ? "near" : "far");
      EXPECT_EQ(through.Plane[p][0], 0.0f);
      EXPECT_EQ(through.Plane[p][1], 0.0f);
      EXPECT_EQ(through.Plane[p][2], 0.0f);
      EXPECT_EQ(through.Plane[p][3], holds ? 1.0f : -FLT_MAX);
    }
    // Any height, the same answer as the flattened point's.
    for (float z : {-500.0f, 0.0f, 500.0f}) {
      EXPECT_EQ(PointInFrustum(through, 1, 2, z), PointInFrustum(view, 1, 2, float(r.k)));
      EXPECT_EQ(SphereInFrustum(through, 1, 2, z, 1e6f), r.nearHolds && r.farHolds);
    }
  }
}

}  // namespace
