// Planar shadows: butterflies flattened onto the plane z = -40.5 that stands
// for the backdrop picture, drawn black, unlit, untextured and without depth
// writes.
#ifndef GOSSAMIRE_DRAW_SHADOW_H
#define GOSSAMIRE_DRAW_SHADOW_H

#include "math/frustum.h"
#include "math/matrix4.h"

// The backdrop's stand-in: a·x + b·y + c·z + d = 0 with (0, 0, 1, 40.5).
extern const float ShadowPlane[4];

// The matrix that projects points from light (x, y, z, w; w = 0 for a light
// infinitely far along that direction) onto plane (a, b, c, d).
Matrix4 BuildShadowMatrix(const float plane[4], const float light[4]);

// The planes, in the world, of the points whose shadow from the direction
// (x, y, z) onto ShadowPlane falls within view: what BeginShadowPass's matrix
// carries into it.
FrustumPlanesRecord ShadowCasterView(const FrustumPlanesRecord& view, float x, float y, float z);

// Pushes the modelview, sets flat, unlit, untextured drawing in colour
// (0, 0, 0, alpha) without depth writes, and multiplies the projection from
// the direction (x, y, z) onto ShadowPlane onto the modelview.
void BeginShadowPass(float x, float y, float z, float alpha);

// Restores texturing, white, depth writes, lighting and smooth shading, and
// pops the modelview pushed by BeginShadowPass.
void EndShadowPass();

#endif
