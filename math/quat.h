#ifndef GOSSAMIRE_MATH_QUAT_H
#define GOSSAMIRE_MATH_QUAT_H

#include "math/matrix4.h"

// A rotation quaternion (Hamilton convention, rotating column vectors);
// w is the scalar part. A new one is the identity.
struct Quat {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

inline void QuatIdentity(Quat& q) {
  q.x = 0.0;
  q.y = 0.0;
  q.z = 0.0;
  q.w = 1.0;
}

inline Quat QuatConjugate(Quat q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// Taken as a unit quaternion as it is, with no normalisation.
Matrix4 QuatToMatrix(Quat q);

// Rz(z)*Ry(y)*Rx(x) of column vectors, angles in degrees: first about x,
// then y, then z. Not normalised.
Quat QuatFromEulerDegrees(float x, float y, float z);

// From a (t = 0) to b (t = 1) along the shorter arc; nearly equal inputs are
// blended linearly, which also keeps acos inside its domain. Not normalised.
Quat QuatSlerp(const Quat& a, const Quat& b, double t);

// The quaternion of the rotation part; the translation is ignored.
Quat QuatFromMatrix(const Matrix4& m);

#endif
