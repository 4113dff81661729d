#ifndef GOSSAMIRE_MATH_MATRIX4_H
#define GOSSAMIRE_MATH_MATRIX4_H

#include "math/vec3.h"

// A 4x4 transform in OpenGL's column-major layout (row r, column c at 4*c + r),
// so it goes to glLoadMatrixd/glMultMatrixd as it is. Elements 0-2, 4-6, 8-10
// are the rotation columns, 12-14 the translation. A new one is the identity.
struct Matrix4 {
  double m[16] = {1.0, 0.0, 0.0, 0.0,
                  0.0, 1.0, 0.0, 0.0,
                  0.0, 0.0, 1.0, 0.0,
                  0.0, 0.0, 0.0, 1.0};
};

inline void MatrixIdentity(Matrix4& m) {
  for (double& e : m.m) e = 0.0;
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0;
}

// Sets the translation only; the rotation part and the last row stay.
inline void MatrixSetTranslation(Matrix4& m, float x, float y, float z) {
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
}

// The product a*b: applied to a column vector it is a applied after b.
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);

Matrix4 MatrixTranspose(const Matrix4& m);

// An upper bound on how far the rotation part (upper-left 3x3) can lengthen a
// vector: |A v| <= bound * |v|. About 1 for a rotation; exact for a uniform
// scale; never below the true largest stretch, so spheres grown by it hold
// whatever the matrix does to their points. NaN when an element is.
double MatrixStretchBound(const Matrix4& m);

// Rotation about z, y and x from degrees: Rz(-z)*Ry(y)*Rx(-x) of column
// vectors. The x and z signs are the opposite of QuatFromEulerDegrees; the
// flight orientation is built with this one, so the two do not mix.
Matrix4 MatrixFromEulerDegrees(float x, float y, float z);

// Rotation, then translation.
inline Vec3 MatrixTransformPoint(const Matrix4& m, Vec3 v) {
  const double* e = m.m;
  const double x = v.x, y = v.y, z = v.z;
  return Vec3{static_cast<float>(e[0] * x + e[4] * y + e[8] * z + e[12]),
              static_cast<float>(e[1] * x + e[5] * y + e[9] * z + e[13]),
              static_cast<float>(e[2] * x + e[6] * y + e[10] * z + e[14])};
}

// The rotation part only.
inline Vec3 MatrixRotateVector(const Matrix4& m, Vec3 v) {
  const double* e = m.m;
  const double x = v.x, y = v.y, z = v.z;
  return Vec3{static_cast<float>(e[0] * x + e[4] * y + e[8] * z),
              static_cast<float>(e[1] * x + e[5] * y + e[9] * z),
              static_cast<float>(e[2] * x + e[6] * y + e[10] * z)};
}

// The transposed rotation part: the inverse rotation when it is orthonormal.
inline Vec3 MatrixInverseRotateVector(const Matrix4& m, Vec3 v) {
  const double* e = m.m;
  const double x = v.x, y = v.y, z = v.z;
  return Vec3{static_cast<float>(e[0] * x + e[1] * y + e[2] * z),
              static_cast<float>(e[4] * x + e[5] * y + e[6] * z),
              static_cast<float>(e[8] * x + e[9] * y + e[10] * z)};
}

inline Vec3 MatrixTranslatePoint(const Matrix4& m, Vec3 v) {
  return Vec3{static_cast<float>(v.x + m.m[12]),
              static_cast<float>(v.y + m.m[13]),
              static_cast<float>(v.z + m.m[14])};
}

inline Vec3 MatrixInverseTranslatePoint(const Matrix4& m, Vec3 v) {
  return Vec3{static_cast<float>(v.x - m.m[12]),
              static_cast<float>(v.y - m.m[13]),
              static_cast<float>(v.z - m.m[14])};
}

#endif
