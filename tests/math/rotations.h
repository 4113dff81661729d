/*
 * Provides the reference that the matrix and quaternion tests compare with, built only from sin,
 * cos and a plain product. Rot3 is indexed by row and column while Matrix4 is one column-major
 * array, and ExpectRotationMatrix translates between the two. The functions are inline so that
 * several test files can include them.
 */
#ifndef GOSSAMIRE_TESTS_MATH_ROTATIONS_H
#define GOSSAMIRE_TESTS_MATH_ROTATIONS_H

// Plain 3x3 rotations of column vectors, written out row by row, against
// which the kit's matrices are checked.

#include <cmath>

#include <gtest/gtest.h>

#include "math/matrix4.h"

struct Rot3 {
  double r[3][3];
};

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) { return degrees * kPi / 180.0; }

// A positive angle turns +y towards +z.
inline Rot3 Rx(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Rot3{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

// A positive angle turns +z towards +x, which is why the minus sign sits below the diagonal here.
inline Rot3 Ry(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Rot3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

inline Rot3 Rz(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Rot3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The right factor acts first on a column vector.
inline Rot3 operator*(const Rot3& a, const Rot3& b) {
  // Must start at zero, since the loop adds into it.
  Rot3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p.r[i][j] += a.r[i][k] * b.r[k][j];
  return p;
}

// m must hold exactly the rotation r, no translation, last row (0, 0, 0, 1).
inline void ExpectRotationMatrix(const Matrix4& m, const Rot3& r, double tol) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_NEAR(m.m[4 * col + row], r.r[row][col], tol) << "row " << row << " col " << col;
    }
  }
  for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m.m[i], 0.0) << "element " << i;
  EXPECT_EQ(m.m[15], 1.0);
}

inline void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, double tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

#endif
