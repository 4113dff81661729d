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

// The planes of the points p whose image m·(p, 1) passes view's clip test:
// each plane (a, b, c, d) becomes (a, b, c, d)·m, normalised again. The clip
// test is linear in homogeneous coordinates, so this holds for any m, singular
// ones too (a projection flattens some planes into constants: such a plane
// becomes (0, 0, 0, 1) when every point passes it and (0, 0, 0, -FLT_MAX)
// when none does).
void FrustumThrough(const FrustumPlanesRecord& view, const double m[16],
                    FrustumPlanesRecord* planes);

// Strictly inside every plane. All-zero planes hold no point.
bool PointInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z);
// Less than radius outside every plane (a negative radius asks for the
// sphere to be that far inside).
bool SphereInFrustum(const FrustumPlanesRecord& planes, float x, float y, float z,
                     float radius);

#endif
