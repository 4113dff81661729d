// The fixed scene camera, its light and the view frustum of the last frame.
#ifndef GOSSAMIRE_MODULE_CAMERA_H
#define GOSSAMIRE_MODULE_CAMERA_H

#include "math/vec3.h"

extern const Vec3 CameraEye;
extern const Vec3 CameraTarget;
extern const Vec3 LightPosition;

// Six planes (a, b, c, d) in the order right, left, bottom, top, far, near,
// each normalised so that a·x + b·y + c·z + d is the signed distance.
struct FrustumPlanesRecord {
  float Plane[6][4] = {};
};
extern FrustumPlanesRecord FrustumPlanes;

enum FrustumPlaneIndex { PlaneRight, PlaneLeft, PlaneBottom, PlaneTop, PlaneFar, PlaneNear };

// Light colours and position of GL_LIGHT0; enables lighting and the light.
void ConfigureLight();
// Viewport over the drawing area, 45°×factor perspective (near 0.5, far 150),
// identity modelview.
void SetProjection(float factor);
// Multiplies the modelview by the look-at transform from CameraEye.
void PlaceCamera();
// Sets GL_LIGHT0's position (LightPosition, 1) under the current modelview.
void PlaceLight();
// Reads the GL projection and modelview and fills FrustumPlanes.
void ExtractFrustum();
// Fills planes from column-major projection and modelview matrices.
void ExtractFrustumFrom(const float projection[16], const float modelview[16],
                        FrustumPlanesRecord* planes);

bool PointInFrustum(float x, float y, float z);
bool SphereInFrustum(float x, float y, float z, float radius);

#endif
