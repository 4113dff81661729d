#ifndef GOSSAMIRE_MATH_VEC3_H
#define GOSSAMIRE_MATH_VEC3_H

// A point or direction; arithmetic on it runs in double precision and is
// rounded to float when stored.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

#endif
