// The fixed scene camera, its light and the view frustum of the last frame.
#ifndef GOSSAMIRE_DRAW_CAMERA_H
#define GOSSAMIRE_DRAW_CAMERA_H

#include "math/frustum.h"
#include "math/vec3.h"

extern const Vec3 CameraEye;
extern const Vec3 CameraTarget;
extern const Vec3 LightPosition;

// The planes of the last frame's view, filled by ExtractFrustum from GL.
extern FrustumPlanesRecord FrustumPlanes;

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

#endif
