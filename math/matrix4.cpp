/*
 * Combines and builds column-major 4x4 transforms in double precision, and bounds how far one can
 * stretch a vector. Results are returned by value and the inputs are left alone, so a result may
 * be assigned over an operand.
 */
#include "math/matrix4.h"

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
}

Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      // Column c of the product is a applied to column c of b.
      r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] +
                         a.m[8 + row] * b.m[4 * c + 2] + a.m[12 + row] * b.m[4 * c + 3];
    }
  }
  return r;
}

Matrix4 MatrixTranspose(const Matrix4& m) {
  Matrix4 t;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) t.m[4 * c + row] = m.m[4 * row + c];
  }
  return t;
}

double MatrixStretchBound(const Matrix4& m) {
  // The largest singular value squared is the largest eigenvalue of AᵀA, and
  // no eigenvalue passes the largest absolute row sum (Gershgorin).
  const double* e = m.m;
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    double row = 0.0;
    for (int j = 0; j < 3; ++j) {
      // This is the dot product of columns i and j, one entry of AᵀA. A uniform scale of 2 gives
      // row sums of 4 and so a bound of 2.
      row += std::fabs(e[4 * i] * e[4 * j] + e[4 * i + 1] * e[4 * j + 1] +
                       e[4 * i + 2] * e[4 * j + 2]);
    }
    // The comparison below is false for NaN and would silently drop it.
    if (std::isnan(row)) return row;  // no bound is known
    if (row > largest) largest = row;
  }
  return std::sqrt(largest);
}

Matrix4 MatrixFromEulerDegrees(float x, float y, float z) {
  const double ax = x * kDegreesToRadians;
  const double ay = y * kDegreesToRadians;
  const double az = z * kDegreesToRadians;
  const double cx = std::cos(ax), sx = std::sin(ax);
  const double cy = std::cos(ay), sy = std::sin(ay);
  const double cz = std::cos(az), sz = std::sin(az);

  Matrix4 m;  // identity: last row and translation already in place
  // With z = 90 alone, the first column is about (0, -1, 0): the x axis turns towards -y.
  m.m[0] = cz * cy;
  m.m[1] = -(sz * cy);
  m.m[2] = -sy;
  m.m[4] = sz * cx - sy * sx * cz;
  m.m[5] = sy * sx * sz + cz * cx;
  m.m[6] = -(cy * sx);
  m.m[8] = sy * cx * cz + sz * sx;
  m.m[9] = cz * sx - sy * cx * sz;
  m.m[10] = cy * cx;
  return m;
}
