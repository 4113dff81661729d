// A view frustum as six planes, from the projection and modelview matrices,
// and the tests of a point or a sphere against it.
#ifndef GOSSAMIRE_MATH_FRUSTUM_H
#define GOSSAMIRE_MATH_FRUSTUM_H

// Six planes (a, b, c, d) in the order right, left, bottom, top, far, near,
// each normalised so that a·x + b·y + c·z + d is the signed distance.
struct FrustumPlanesRecord {
  float Plane[6][4] = {};
};

enum FrustumPlaneIndex { PlaneRight, PlaneLeft, PlaneBottom, PlaneTop, PlaneFar, PlaneNear };

// Fills planes from column-major projection and modelview matrices.
void ExtractFrustumFrom(const float projection[16], const float modelview[16],
                        FrustumPlanesRecord* planes);

// Strictly inside every plane. All-zero planes hold no point.
bool PointInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z);
// Less than radius outside every plane (a negative radius asks for the
// sphere to be that far inside).
bool SphereInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z,
                     float radius);

#endif
