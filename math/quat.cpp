/*
 * Converts between quaternions, column-major matrices and Euler angles in degrees, and blends two
 * orientations. QuatToMatrix and QuatFromMatrix share one sign convention, so a unit quaternion
 * comes back from the round trip up to its overall sign. Inputs are not normalised here: the
 * formulas expect unit quaternions and pure rotations.
 */
#include "math/quat.h"

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
// Below this gap between the dot product and 1 slerp blends linearly.
constexpr double kSlerpLinearGap = 0.00001;
}

Matrix4 QuatToMatrix(Quat q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4 m;  // identity: m[3], m[7], m[11], translation 0, m[15] 1
  m.m[0] = 1.0 - 2.0 * (y * y + z * z);
  m.m[1] = 2.0 * (x * y + z * w);
  m.m[2] = 2.0 * (x * z - y * w);
  m.m[4] = 2.0 * (x * y - z * w);
  m.m[5] = 1.0 - 2.0 * (x * x + z * z);
  m.m[6] = 2.0 * (y * z + x * w);
  m.m[8] = 2.0 * (x * z + y * w);
  m.m[9] = 2.0 * (y * z - x * w);
  m.m[10] = 1.0 - 2.0 * (x * x + y * y);
  return m;
}

Quat QuatFromEulerDegrees(float x, float y, float z) {
  // A quaternion holds half angles: z = 90 alone gives about (0, 0, 0.707, 0.707).
  const double a = x * kDegreesToRadians * 0.5;
  const double b = y * kDegreesToRadians * 0.5;
  const double c = z * kDegreesToRadians * 0.5;
  const double sa = std::sin(a), ca = std::cos(a);
  const double sb = std::sin(b), cb = std::cos(b);
  const double sc = std::sin(c), cc = std::cos(c);
  return Quat{sa * cb * cc - ca * sb * sc,
              ca * sb * cc + sa * cb * sc,
              ca * cb * sc - sa * sb * cc,
              ca * cb * cc + sa * sb * sc};
}

Quat QuatSlerp(const Quat& a, const Quat& b, double t) {
  double d = a.x * b.x + a.z * b.z + a.y * b.y + b.w * a.w;
  Quat to = b;
  if (d < 0.0) {  // take the shorter arc
    d = -d;
    // q and -q are the same rotation, so negating one end changes only the path.
    to = Quat{-b.x, -b.y, -b.z, -b.w};
  }
  double s0, s1;
  // Near-equal inputs would divide by a sine close to 0, and rounding can push d above 1, where
  // acos gives NaN; both cases take the linear branch.
  if (1.0 - d > kSlerpLinearGap) {
    const double omega = std::acos(d);
    const double sinOmega = std::sin(omega);
    s0 = std::sin((1.0 - t) * omega) / sinOmega;
    s1 = std::sin(t * omega) / sinOmega;
  } else {
    s0 = 1.0 - t;
    s1 = t;
  }
  return Quat{s0 * a.x + s1 * to.x, s0 * a.y + s1 * to.y,
              s0 * a.z + s1 * to.z, s0 * a.w + s1 * to.w};
}

Quat QuatFromMatrix(const Matrix4& matrix) {
  const double* m = matrix.m;
  const double trace = m[10] + m[5] + m[0];
  // For a unit quaternion the trace is 4w² - 1, so here w is above 0.5 in size and the division is
  // well conditioned.
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0);
    const double w = s * 0.5;
    s = 0.5 / s;
    return Quat{(m[6] - m[9]) * s, (m[8] - m[2]) * s, (m[1] - m[4]) * s, w};
  }

  // Build from the largest diagonal element; ties keep the lower index.
  int i = 0;
  if (m[5] > m[0]) i = 1;
  if (m[10] > m[5 * i]) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;

  double v[3];
  // For a half turn about x the diagonal is 1, -1, -1: i is 0, s is 2, and the result is (1, 0, 0,
  // 0).
  double s = std::sqrt(m[5 * i] - (m[5 * k] + m[5 * j]) + 1.0);
  v[i] = s * 0.5;
  if (s != 0.0) s = 0.5 / s;
  const double w = (m[k + 4 * j] - m[j + 4 * k]) * s;
  v[j] = (m[i + 4 * j] + m[j + 4 * i]) * s;
  v[k] = (m[i + 4 * k] + m[k + 4 * i]) * s;
  return Quat{v[0], v[1], v[2], w};
}
