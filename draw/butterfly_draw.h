// Drawing one live butterfly from its posed mesh with client vertex arrays,
// either textured and lit (normal pass) or flat black under the shadow matrix
// (shadow pass).
#ifndef GOSSAMIRE_DRAW_BUTTERFLY_DRAW_H
#define GOSSAMIRE_DRAW_BUTTERFLY_DRAW_H

#include <cstdint>

struct Butterfly;

// Shadow transparency for a butterfly at height z: 0.5 at z = -40, fading to
// nothing at z = -20. Computed in double precision, stored as float.
float ShadowAlpha(float z);

// Draws the whole butterfly at its Position, turned by its Orientation. The
// caller has set the projection and the camera; for the normal pass 2D
// texturing is on and the colour white, for the shadow pass the state of
// BeginShadowPass is in force. In the shadow pass a butterfly too far above
// the backdrop (alpha not above 0) touches no state at all.
void DrawButterfly(const Butterfly& butterfly, bool shadowPass);

// A pass over many butterflies enables the client arrays once: the vertex
// array, and in the normal pass the normals and texture coordinates (the
// shadow pass is unlit and untextured, so it fetches positions only).
// DrawButterflyInPass draws one butterfly between the two, as DrawButterfly
// does on its own.
void BeginButterflyArrays(bool shadowPass);
void EndButterflyArrays(bool shadowPass);
void DrawButterflyInPass(const Butterfly& butterfly, bool shadowPass);

// The host's alpha test, as the normal pass found it.
struct AlphaTestState {
  bool Enabled = false;
  int32_t Function = 0;
  float Reference = 0.0f;
};

// Around the normal pass: the wings take their outline from the textures'
// alpha, so fully transparent texels (a colour key, black in brightness mode
// or in an alpha map) are not drawn; every other texel is, however faint
// (alpha test, no blending). End puts back the host's alpha test. A host
// whose own alpha test is on keeps its function and reference: nothing is
// changed then.
AlphaTestState BeginButterflyPass();
void EndButterflyPass(const AlphaTestState& host);

// Draws group and the groups after it that continue its indices in the same
// state (in the shadow pass any, in the normal pass those of the same
// material) with one call, as DrawMeshGroup would one by one; returns the
// index of the first group not drawn. An index outside the groups returns
// GroupCount.
int32_t DrawGroupRun(const Butterfly& butterfly, int32_t group, bool shadowPass);

// Draws one group's triangles; an index outside the groups draws nothing. In
// the normal pass binds the group's material texture and, for a material whose
// mode asks for it, switches texture-coordinate generation on around the draw.
void DrawMeshGroup(const Butterfly& butterfly, int32_t group, bool shadowPass);

#endif
