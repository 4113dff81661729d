// A butterfly made from a species' template for inspection: its own copy of
// the mesh, standing at the origin, posed with chosen wing angles.
#ifndef GOSSAMIRE_TOOLS_BFLY_STILL_BUTTERFLY_H
#define GOSSAMIRE_TOOLS_BFLY_STILL_BUTTERFLY_H

#include "scene/butterfly.h"
#include "scene/species.h"

// A live butterfly made from the species as the swarm makes one (its
// textures drawn with the module's random generator), at the origin and
// unturned. False when the species has no template or memory runs out.
bool MakeStillButterfly(const Species& species, Butterfly& butterfly);

// Poses the mesh with the module's skinning, the wings turned by degrees about
// their joints' z axes (left by the rotation, right by its inverse), as the
// flight does.
void PoseWings(Butterfly& butterfly, const Species& species, float degrees);

// Draws the butterfly textured, as the frame's normal pass does: back faces
// culled, under the pass's alpha test. The caller sets the view, the colour
// and the texture environment.
void DrawStillButterfly(const Butterfly& butterfly);

#endif
