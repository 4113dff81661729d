/*
 * Checks the quaternion functions by turning their results into matrices and comparing those with
 * the plain rotations of rotations.h, or by comparing components with quaternions from AxisAngle.
 * Since q and -q are one rotation, each test chooses whether the sign counts: ExpectSameRotation
 * ignores it, ExpectQuatNear does not. The QuatFromMatrix tests first confirm through
 * ExpectedBranch that a case reaches the branch it is meant for. The slerp tests cover the end
 * points, the choice of the shorter arc and the linear blend for close inputs.
 */
#include "math/quat.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/math/rotations.h"

namespace {

constexpr double kTol = 1e-12;

// Half the angle goes into the quaternion: 90 degrees about z gives (0, 0, 0.7071, 0.7071). The
// axis may have any length because it is divided by n, but a zero axis would divide by zero.
Quat AxisAngle(double ax, double ay, double az, double degrees) {
  const double n = std::sqrt(ax * ax + ay * ay + az * az);
  const double h = Radians(degrees) / 2;
  const double s = std::sin(h) / n;
  return Quat{ax * s, ay * s, az * s, std::cos(h)};
}

void ExpectQuatNear(const Quat& a, const Quat& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quat& got, const Quat& want, double tol) {
  // A negative dot product means the two lie on opposite sides, so want is negated before
  // comparing. A dot of 0 leaves it as it is.
  const double d = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
  const double sign = d < 0 ? -1.0 : 1.0;
  ExpectQuatNear(got, Quat{sign * want.x, sign * want.y, sign * want.z, sign * want.w}, tol);
}

double Dot(const Quat& a, const Quat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

TEST(QuatTest, IdentitiesAreIdentity) {
  Quat reset{0.1, 0.2, 0.3, 0.4};
  QuatIdentity(reset);
  const Quat cases[] = {Quat{}, reset, QuatFromEulerDegrees(0, 0, 0)};
  for (const Quat& q : cases) {
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 0.0);
    EXPECT_EQ(q.z, 0.0);
    EXPECT_EQ(q.w, 1.0);
  }
}

TEST(QuatTest, ConjugateIsInverseRotation) {
  const Quat q = AxisAngle(1, -2, 0.5, 70);
  const Quat c = QuatConjugate(q);
  // Only signs change, so the comparison is exact.
  ExpectQuatNear(c, Quat{-q.x, -q.y, -q.z, q.w}, 0.0);
  ExpectMatrixNear(QuatToMatrix(c), MatrixTranspose(QuatToMatrix(q)), kTol);
}

// Pins the direction of turn: a positive angle in the quaternion turns the same way as a positive
// angle in Rx, Ry and Rz.
TEST(QuatTest, ToMatrixMatchesAxisRotations) {
  const struct {
    Quat q;
    Rot3 r;
  } cases[] = {
      {AxisAngle(1, 0, 0, 40), Rx(Radians(40))},
      {AxisAngle(0, 1, 0, -75), Ry(Radians(-75))},
      {AxisAngle(0, 0, 1, 130), Rz(Radians(130))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.q.x << ", " << c.q.y << ", " << c.q.z << ", " << c.q.w);
    ExpectRotationMatrix(QuatToMatrix(c.q), c.r, kTol);
  }
}

TEST(QuatTest, FromEulerDegreesIsRzRyRx) {
  const struct {
    float x, y, z;
  } cases[] = {
      {0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, 45, 60},
      {-120, 10, 200}, {179, -89, 33.5f}, {360, 720, -45},
  };
  for (const auto& a : cases) {
    SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
    const Quat q = QuatFromEulerDegrees(a.x, a.y, a.z);
    EXPECT_NEAR(Dot(q, q), 1.0, kTol);
    // No angle is negated here, unlike in MatrixFromEulerDegrees, so the two forms cannot be
    // swapped for one another.
    ExpectRotationMatrix(QuatToMatrix(q), Rz(Radians(a.z)) * Ry(Radians(a.y)) * Rx(Radians(a.x)),
                         kTol);
  }
}

// Which way QuatFromMatrix goes: the trace branch, or the diagonal element
// it builds from.
enum class Branch { Trace, FromX, FromY, FromZ };

// Restates the choice from the diagonal alone. Ties go to x before y and y before z.
Branch ExpectedBranch(const Matrix4& m) {
  const double* e = m.m;
  // For a rotation the trace is 1 + 2 cos(angle), positive below 120 degrees. The 170 degree cases
  // give about -0.97 and so leave this branch.
  if (e[0] + e[5] + e[10] > 0) return Branch::Trace;
  if (e[0] >= e[5] && e[0] >= e[10]) return Branch::FromX;
  if (e[5] >= e[10]) return Branch::FromY;
  return Branch::FromZ;
}

TEST(QuatTest, FromMatrixRoundTripsThroughEveryBranch) {
  const struct {
    const char* name;
    Quat q;
    Branch branch;
  } cases[] = {
      {"identity", Quat{}, Branch::Trace},
      {"30 about (1,2,3)", AxisAngle(1, 2, 3, 30), Branch::Trace},
      {"-100 about (-1,1,2)", AxisAngle(-1, 1, 2, -100), Branch::Trace},
      {"170 about mostly x", AxisAngle(1, 0.2, -0.1, 170), Branch::FromX},
      {"170 about mostly y", AxisAngle(0.2, -1, 0.1, 170), Branch::FromY},
      {"170 about mostly z", AxisAngle(-0.1, 0.2, 1, 170), Branch::FromZ},
      {"180 about y", Quat{0, 1, 0, 0}, Branch::FromY},
      {"180 about z", Quat{0, 0, 1, 0}, Branch::FromZ},
      // z leans a little further from the axis than x, so the z diagonal
      // element is the middle one; building from it would lose precision.
      {"180 about y leaning to z", AxisAngle(1e-7, 1, 2e-7, 180), Branch::FromY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 m = QuatToMatrix(c.q);
    // Without this check a changed table row could pass while leaving its branch untested.
    ASSERT_EQ(ExpectedBranch(m), c.branch);
    ExpectSameRotation(QuatFromMatrix(m), c.q, kTol);
    // The translation plays no part.
    MatrixSetTranslation(m, 9, -8, 7);
    ExpectSameRotation(QuatFromMatrix(m), c.q, kTol);
  }
}

TEST(QuatTest, FromMatrixSecondBranchSignsAndTies) {
  // Matrices with exact entries. Off the trace branch the component built
  // from the diagonal comes out positive, which fixes the sign of the result;
  // a zero trace is not positive and equal diagonal elements keep the first.
  const double h = std::sqrt(0.5);
  const struct {
    const char* name;
    // The outer index is the column, so each group of three numbers is where one axis ends up.
    double rotation[9];  // column-major 3x3
    Quat want;
  } cases[] = {
      {"180 about x", {1, 0, 0, 0, -1, 0, 0, 0, -1}, Quat{1, 0, 0, 0}},
      {"120 about (1,1,1), three-way tie", {0, 1, 0, 0, 0, 1, 1, 0, 0}, Quat{0.5, 0.5, 0.5, 0.5}},
      {"120 about (-1,1,1), zero trace", {0, 0, -1, -1, 0, 0, 0, 1, 0},
       Quat{0.5, -0.5, -0.5, -0.5}},
      {"180 about (1,-1,0), x and y tie", {0, -1, 0, -1, 0, 0, 0, 0, -1}, Quat{h, -h, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the identity, which supplies the last row and column that the 3x3 loop does not
    // write.
    Matrix4 m;
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) m.m[4 * col + row] = c.rotation[3 * col + row];
    // The traces are -1, 0, 0 and -1, and x is the largest diagonal element or ties for it in
    // every row.
    ASSERT_EQ(ExpectedBranch(m), Branch::FromX);
    // Checks the table itself first: want must really describe the matrix.
    ExpectMatrixNear(QuatToMatrix(c.want), m, 1e-15);
    // The sign counts here: x must come out positive, so the negated quaternion would fail
    // although it is the same rotation.
    ExpectQuatNear(QuatFromMatrix(m), c.want, 1e-15);
  }
}

TEST(QuatTest, SlerpEndpoints) {
  const Quat a = AxisAngle(1, 2, 3, 40);
  const struct {
    const char* name;
    Quat b;
  } cases[] = {
      {"same side", AxisAngle(-2, 1, 0.5, 80)},
      {"opposite side", AxisAngle(-2, 1, 0.5, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At t = 1 the result is b, or -b when b lies on the far side from a. The 300 degree case has
    // w = cos(150), about -0.87, and takes the negated form.
    const double sign = Dot(a, c.b) < 0 ? -1.0 : 1.0;
    ExpectQuatNear(QuatSlerp(a, c.b, 0.0), a, kTol);
    ExpectQuatNear(QuatSlerp(a, c.b, 1.0),
                   Quat{sign * c.b.x, sign * c.b.y, sign * c.b.z, sign * c.b.w}, kTol);
  }
}

TEST(QuatTest, SlerpFollowsTheShorterArc) {
  const Quat a = Quat{};
  const struct {
    const char* name;
    Quat b;
    double t;
    Quat want;
  } cases[] = {
      {"quarter turn halfway", AxisAngle(0, 0, 1, 90), 0.5, AxisAngle(0, 0, 1, 45)},
      {"quarter turn a quarter of the way", AxisAngle(0, 0, 1, 90), 0.25, AxisAngle(0, 0, 1, 22.5)},
      // 300 degrees about y is -60 the short way round.
      {"long way round is flipped", AxisAngle(0, 1, 0, 300), 0.5, AxisAngle(0, 1, 0, -30)},
      // A dot product of exactly 0 does not flip b.
      {"half turn, zero dot", Quat{1, 0, 0, 0}, 0.5, AxisAngle(1, 0, 0, 90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Quat got = QuatSlerp(a, c.b, c.t);
    // The angle must grow evenly with t: a quarter of the way to 90 degrees is 22.5. A normalised
    // linear blend would reach only about 21.6.
    ExpectQuatNear(got, c.want, kTol);
    EXPECT_NEAR(Dot(got, got), 1.0, kTol);
  }
}

TEST(QuatTest, SlerpOfNearlyEqualIsLinear) {
  const Quat a = AxisAngle(1, 2, 3, 40);
  const Quat close = AxisAngle(1, 2, 3, 40.2);  // 1 - dot is about 1.5e-6
  const Quat negated{-a.x, -a.y, -a.z, -a.w};
  for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
    SCOPED_TRACE(testing::Message() << "t = " << t);
    // With itself, or with its negation (same rotation), a comes back.
    ExpectQuatNear(QuatSlerp(a, a, t), a, kTol);
    ExpectQuatNear(QuatSlerp(a, negated, t), a, kTol);
    // Nearly equal inputs blend linearly, without renormalising.
    const Quat want{(1 - t) * a.x + t * close.x, (1 - t) * a.y + t * close.y,
                    (1 - t) * a.z + t * close.z, (1 - t) * a.w + t * close.w};
    // Keeps the pair close enough for the linear blend to be expected; a wider angle would make
    // want below wrong.
    ASSERT_LT(1.0 - Dot(a, close), 0.00001);
    // Halfway, the blend is about 4e-7 short of unit length. Renormalising would change it by far
    // more than the 1e-15 allowed.
    ExpectQuatNear(QuatSlerp(a, close, t), want, 1e-15);
  }
}

}  // namespace
