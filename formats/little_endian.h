// Little-endian fields of the data formats, decoded byte by byte so that the
// readers do not depend on the host's byte order or alignment.
#ifndef GOSSAMIRE_FORMATS_LITTLE_ENDIAN_H
#define GOSSAMIRE_FORMATS_LITTLE_ENDIAN_H

#include <cstdint>
#include <cstring>

#include "math/vec3.h"

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline float LoadF32(const uint8_t* p) {
  uint32_t bits = LoadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline Vec3 LoadVec3(const uint8_t* p) {
  Vec3 v;
  v.x = LoadF32(p);
  v.y = LoadF32(p + 4);
  v.z = LoadF32(p + 8);
  return v;
}

#endif
