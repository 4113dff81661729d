/*
 * Turns view matrices into six clip planes and tests points and spheres against them.
 * ExtractFrustumFrom takes the planes from the combined clip matrix, and FrustumThrough carries a
 * set of planes back through one more transform, so that points can be tested before that
 * transform is applied to them. Both tests stop at the first plane that fails.
 */
#include "math/frustum.h"

#include <cfloat>
#include <cmath>

void ExtractFrustumFrom(const float projection[16], const float modelview[16],
                        FrustumPlanesRecord* planes) {
  // Clip = P × M, column-major: element (row r, column c) at 4c + r.
  double clip[4][4];  // [row][column]
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += double(projection[4 * k + r]) * modelview[4 * c + k];
      clip[r][c] = sum;
    }
  }
  // right, left, bottom, top, far, near: row 3 minus/plus rows 0, 1, 2.
  static const int Row[6] = {0, 0, 1, 1, 2, 2};
  // A clip-space point is inside when -w <= x <= w: w - x >= 0 gives the right plane (sign -1) and
  // w + x >= 0 the left (sign 1). Rows 1 and 2 do the same for y and z.
  static const double Sign[6] = {-1.0, 1.0, 1.0, -1.0, -1.0, 1.0};
  for (int p = 0; p < 6; ++p) {
    double plane[4];
    for (int c = 0; c < 4; ++c) plane[c] = clip[3][c] + Sign[p] * clip[Row[p]][c];
    const double t = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int c = 0; c < 4; ++c) planes->Plane[p][c] = static_cast<float>(plane[c] / t);
  }
}

void FrustumThrough(const FrustumPlanesRecord& view, const double m[16],
                    FrustumPlanesRecord* planes) {
  for (int p = 0; p < 6; ++p) {
    const float* from = view.Plane[p];
    double plane[4];
    for (int c = 0; c < 4; ++c) {
      plane[c] = from[0] * m[4 * c] + from[1] * m[4 * c + 1] + from[2] * m[4 * c + 2] +
                 from[3] * m[4 * c + 3];
    }
    float* to = planes->Plane[p];
    const double t = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (t > 0.0) {
      for (int c = 0; c < 4; ++c) to[c] = static_cast<float>(plane[c] / t);
    } else {
      // No direction is left, only a constant: (0, 0, 0, 3) becomes 1 and passes every point,
      // while -FLT_MAX fails even a sphere of any finite radius.
      to[0] = to[1] = to[2] = 0.0f;
      to[3] = plane[3] >= 0.0 ? 1.0f : -FLT_MAX;
    }
  }
}

namespace {
inline float PlaneDistance(const float* p, float x, float y, float z) {
  return p[0] * x + p[1] * y + p[2] * z + p[3];
}
}  // namespace

bool PointInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z) {
  for (const auto& p : planes.Plane) {
    // Negating the comparison makes a NaN distance count as outside.
    if (!(PlaneDistance(p, x, y, z) > 0.0f)) return false;
  }
  return true;
}

bool SphereInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z,
                     float radius) {
  for (const auto& p : planes.Plane) {
    // Each plane is tested alone, so a sphere just beyond a corner may pass without touching the
    // frustum.
    if (!(PlaneDistance(p, x, y, z) > -radius)) return false;
  }
  return true;
}
