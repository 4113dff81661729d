/*
 * Checks the matrix functions in two ways: against the plain rotations of rotations.h, and against
 * each other, where a product, an inverse or a split into steps must give the same answer.
 * Distinct and Rigid build the inputs, and ExpectVecNear and ExpectMatrixNear compare the results.
 * Elements are column-major throughout: row r, column c sits at 4 * c + r, so the translation is
 * at 12 to 14. The tests share only constants, so they can run in any order.
 */
#include "math/matrix4.h"

#include <cmath>

#include <gtest/gtest.h>

#include "math/quat.h"
#include "tests/math/rotations.h"

namespace {

// For results that stay in double. Anything that passes through a Vec3 is rounded to float and
// needs a wider tolerance.
constexpr double kTol = 1e-12;

struct EulerAngles {
  float x, y, z;
};

// Single axes show which sign each angle takes, mixed angles show the order of the factors, and
// the last row goes a full turn and beyond.
const EulerAngles kAngles[] = {
    {0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, 45, 60},
    {-120, 10, 200}, {179, -89, 33.5f}, {360, 720, -45},
};

// A matrix whose every element differs, so misplaced indices show.
Matrix4 Distinct() {
  Matrix4 m;
  // Gives 1.5, 0.25, -1, 3.75, 2.5 and so on up to 12.75. All are multiples of a quarter, so
  // double holds them exactly and tests may compare with no tolerance.
  for (int i = 0; i < 16; ++i) m.m[i] = 1.5 + i * 0.75 - (i % 3) * 2.0;
  return m;
}

// Rotation plus translation, as the flight code builds them.
Matrix4 Rigid(float ax, float ay, float az, float tx, float ty, float tz) {
  // The translation is written into the finished rotation, not multiplied in, so the result
  // rotates a point first and then moves it by exactly (tx, ty, tz).
  Matrix4 m = MatrixFromEulerDegrees(ax, ay, az);
  MatrixSetTranslation(m, tx, ty, tz);
  return m;
}

void ExpectVecNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Matrix4Test, IdentitiesAreIdentity) {
  // Starting from a matrix with no 0 or 1 in it shows that MatrixIdentity writes all 16 elements.
  Matrix4 reset = Distinct();
  MatrixIdentity(reset);
  const struct {
    const char* name;
    Matrix4 m;
  } cases[] = {
      {"new", Matrix4{}},
      {"MatrixIdentity", reset},
      {"Euler zero", MatrixFromEulerDegrees(0, 0, 0)},
      {"QuatToMatrix of identity", QuatToMatrix(Quat{})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.m.m[i], i % 5 == 0 ? 1.0 : 0.0) << "element " << i;
  }
}

TEST(Matrix4Test, EulerDegreesIsRzNegRyRxNeg) {
  for (const EulerAngles& a : kAngles) {
    SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
    // x and z are negated but y is not. The rightmost factor acts first, so a vector turns about
    // x, then y, then z.
    ExpectRotationMatrix(MatrixFromEulerDegrees(a.x, a.y, a.z),
                         Rz(-Radians(a.z)) * Ry(Radians(a.y)) * Rx(-Radians(a.x)), kTol);
  }
}

TEST(Matrix4Test, EulerConventionsDifferOnX) {
  // The matrix form turns +y towards -z for a positive x angle, the
  // quaternion form towards +z.
  const Vec3 up{0, 1, 0};
  const Matrix4 m = MatrixFromEulerDegrees(90, 0, 0);
  // Element 6 is row 2, column 1: the z that +y is sent to. Rx(-90) has sin(-90) = -1 there and +1
  // at its mirror, element 9.
  EXPECT_NEAR(m.m[6], -1.0, kTol);
  EXPECT_NEAR(m.m[9], 1.0, kTol);
  ExpectVecNear(MatrixRotateVector(m, up), Vec3{0, 0, -1}, 1e-7f);
  ExpectVecNear(MatrixRotateVector(QuatToMatrix(QuatFromEulerDegrees(90, 0, 0)), up),
                Vec3{0, 0, 1}, 1e-7f);
}

TEST(Matrix4Test, SetTranslationTouchesOnlyTranslation) {
  Matrix4 m = Distinct();
  const Matrix4 before = m;
  MatrixSetTranslation(m, 1.25f, -7.0f, 0.1f);
  EXPECT_EQ(m.m[12], 1.25);
  EXPECT_EQ(m.m[13], -7.0);
  // The argument is a float, so the stored double is 0.1f widened, which differs from the double
  // 0.1.
  EXPECT_EQ(m.m[14], static_cast<double>(0.1f));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], before.m[i]) << "element " << i;
  EXPECT_EQ(m.m[15], before.m[15]);
}

TEST(Matrix4Test, TransposeSwapsRowsAndColumns) {
  const Matrix4 m = Distinct();
  const Matrix4 t = MatrixTranspose(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[4 * c + r], m.m[4 * r + c]) << r << "," << c;
  // A rotation's transpose is its inverse.
  const Matrix4 rot = MatrixFromEulerDegrees(30, 45, 60);
  ExpectMatrixNear(MatrixMultiply(rot, MatrixTranspose(rot)), Matrix4{}, kTol);
}

TEST(Matrix4Test, MultiplyByIdentityEitherOrder) {
  const Matrix4 a = Distinct();
  const Matrix4 id;
  // Products with 1 and sums with 0 are exact, so no tolerance is needed.
  ExpectMatrixNear(MatrixMultiply(a, id), a, 0.0);
  ExpectMatrixNear(MatrixMultiply(id, a), a, 0.0);
}

TEST(Matrix4Test, TranslationTimesRotationComposes) {
  Matrix4 t;
  MatrixSetTranslation(t, 3, -4, 5);
  const Matrix4 r = MatrixFromEulerDegrees(30, 45, 60);
  const Matrix4 tr = MatrixMultiply(t, r);
  // With the translation on the left, the rotation part passes through unchanged and the
  // translation is not turned.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_NEAR(tr.m[i], r.m[i], kTol) << i;
  EXPECT_EQ(tr.m[12], 3.0);
  EXPECT_EQ(tr.m[13], -4.0);
  EXPECT_EQ(tr.m[14], 5.0);
  EXPECT_EQ(tr.m[15], 1.0);
  // The other order rotates the translation as well.
  const Matrix4 rt = MatrixMultiply(r, t);
  const Vec3 moved = MatrixRotateVector(r, Vec3{3, -4, 5});
  // The expected vector went through float, hence 1e-6 here instead of kTol.
  EXPECT_NEAR(rt.m[12], moved.x, 1e-6);
  EXPECT_NEAR(rt.m[13], moved.y, 1e-6);
  EXPECT_NEAR(rt.m[14], moved.z, 1e-6);
}

TEST(Matrix4Test, ProductAppliesRightFactorFirst) {
  const Matrix4 a = Rigid(10, 20, 30, 1, 2, 3);
  const Matrix4 b = Rigid(-50, 5, 95, -4, 0.5f, 8);
  const Matrix4 ab = MatrixMultiply(a, b);
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {-3, 7, 2.5f}, {100, -40, 60}};
  for (const Vec3& v : points) {
    SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.z);
    // The nested form rounds to float after each of its two steps and the product only at the end.
    // With coordinates up to 100 that needs a wider tolerance.
    ExpectVecNear(MatrixTransformPoint(ab, v), MatrixTransformPoint(a, MatrixTransformPoint(b, v)),
                  1e-4f);
  }
}

TEST(Matrix4Test, PointAndVectorTransforms) {
  const Matrix4 matrices[] = {
      Matrix4{}, Rigid(0, 0, 0, 5, -6, 7), Rigid(30, 45, 60, 0, 0, 0),
      Rigid(-120, 10, 200, 12.5f, -3, 40.5f), QuatToMatrix(QuatFromEulerDegrees(15, -70, 130)),
  };
  const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-10.5f, 0.25f, 33}, {1000, -2000, 500}};
  for (size_t mi = 0; mi < sizeof matrices / sizeof matrices[0]; ++mi) {
    const Matrix4& m = matrices[mi];
    for (const Vec3& v : points) {
      SCOPED_TRACE(testing::Message() << "matrix " << mi << " point " << v.x << ", " << v.y << ", "
                                      << v.z);
      // Float error grows with the size of the coordinates: (1000, -2000, 500) is allowed about
      // 0.0035, the origin only 1e-6.
      const float tol = 1e-6f * (1.0f + std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z));
      // Rotation then translation, in one step or two.
      const Vec3 p = MatrixTransformPoint(m, v);
      ExpectVecNear(p, MatrixTranslatePoint(m, MatrixRotateVector(m, v)), tol);
      // The rotation part alone ignores the translation.
      Matrix4 noMove = m;
      MatrixSetTranslation(noMove, 0, 0, 0);
      ExpectVecNear(MatrixRotateVector(m, v), MatrixTransformPoint(noMove, v), 0.0f);
      // The inverse steps undo it for an orthonormal rotation part.
      ExpectVecNear(MatrixInverseRotateVector(m, MatrixRotateVector(m, v)), v, tol);
      ExpectVecNear(MatrixInverseTranslatePoint(m, MatrixTranslatePoint(m, v)), v, tol);
      // p is the rotated point plus the translation, so the translation must come off before the
      // rotation is undone.
      ExpectVecNear(MatrixInverseRotateVector(m, MatrixInverseTranslatePoint(m, p)), v, tol);
    }
  }
}

TEST(Matrix4Test, TranslatePointAddsTranslation) {
  const Matrix4 m = Rigid(30, 45, 60, 1.5f, -2, 40.5f);
  // The rotation part must play no role: 1 + 1.5 = 2.5, 1 - 2 = -1 and 1 + 40.5 = 41.5, all exact
  // in float.
  ExpectVecNear(MatrixTranslatePoint(m, Vec3{1, 1, 1}), Vec3{2.5f, -1, 41.5f}, 0.0f);
  ExpectVecNear(MatrixInverseTranslatePoint(m, Vec3{1, 1, 1}), Vec3{-0.5f, 3, -39.5f}, 0.0f);
}

// The bound holds for every vector, is 1 for a rotation whatever its
// translation, and exact for scales along the axes.
TEST(Matrix4Test, StretchBoundHoldsAndIsTightForRotationsAndScales) {
  Matrix4 scaled;  // 3, 1, 0.5 along x, y, z
  scaled.m[0] = 3;
  scaled.m[10] = 0.5;
  Matrix4 sheared;  // x + 2y: stretches a vector by up to 1 + sqrt(2)
  // Element 4 is row 0, column 1, the share of y that goes into x.
  sheared.m[4] = 2;
  Matrix4 uniform = Rigid(30, 45, 60, 7, -8, 9);
  // Scales the 3x3 part only, leaving out the bottom row (3, 7, 11) and the translation. The
  // negative factor shows that the bound is a size, not a signed scale.
  for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) uniform.m[k] *= -2.5;
  const struct {
    const char* name;
    Matrix4 m;
    // least is the true largest stretch, below which the bound would be wrong; most says how loose
    // it may be. The shear may give anything from about 2.414 to 3.
    double least, most;  // where the bound must lie
  } cases[] = {
      {"identity", Matrix4{}, 1, 1},
      {"rotation", Rigid(30, 45, 60, 0, 0, 0), 1, 1 + 1e-12},
      {"rotation moved", Rigid(-120, 10, 200, 100, -50, 25), 1, 1 + 1e-12},
      {"axis scales", scaled, 3, 3},
      {"turned and scaled by -2.5", uniform, 2.5, 2.5 + 1e-12},
      {"shear", sheared, 1 + std::sqrt(2.0), 3},
  };
  // The last vector lies almost along the shear's worst direction: (0.38, 0.92) becomes (2.22,
  // 0.92), about 2.414 times as long, so a bound that is too small shows up.
  const Vec3 vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-3, 0.5f, 2}, {0.38f, 0.92f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double bound = MatrixStretchBound(c.m);
    EXPECT_GE(bound, c.least);
    EXPECT_LE(bound, c.most);
    for (const Vec3& v : vectors) {
      const Vec3 r = MatrixRotateVector(c.m, v);
      const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      const double image = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
      EXPECT_LE(image, bound * length * (1 + 1e-6)) << v.x << ", " << v.y << ", " << v.z;
    }
  }
  // A NaN must reach the result. Comparisons with NaN are false, so a maximum taken by comparing
  // could drop it; both diagonal elements and an off-diagonal one (8) are tried.
  for (int k : {0, 5, 10, 8}) {
    Matrix4 spoilt = Rigid(30, 45, 60, 0, 0, 0);
    spoilt.m[k] = std::nan("");
    EXPECT_TRUE(std::isnan(MatrixStretchBound(spoilt))) << "element " << k;
  }
}

}  // namespace
