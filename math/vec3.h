#ifndef GOSSAMIRE_MATH_VEC3_H
#define GOSSAMIRE_MATH_VEC3_H

// A point or direction; arithmetic on it runs in double precision and is
// rounded to float when stored.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline Vec3 Vec3Sub(Vec3 a, Vec3 b) {
  return Vec3{static_cast<float>(static_cast<double>(a.x) - b.x),
              static_cast<float>(static_cast<double>(a.y) - b.y),
              static_cast<float>(static_cast<double>(a.z) - b.z)};
}

inline float Vec3LengthSquared(Vec3 v) {
  const double x = v.x, y = v.y, z = v.z;
  return static_cast<float>(x * x + y * y + z * z);
}

// The differences pass through a Vec3, so each is rounded to float before
// it is squared.
inline float DistanceSquared(Vec3 a, Vec3 b) {
  return Vec3LengthSquared(Vec3Sub(a, b));
}

#endif
