// A butterfly made from a species' template for inspection: its own copy of
// the mesh, standing at the origin, posed with chosen wing angles.
#ifndef GOSSAMIRE_TOOLS_BFLY_STILL_BUTTERFLY_H
#define GOSSAMIRE_TOOLS_BFLY_STILL_BUTTERFLY_H

#include "bfly/species.h"
#include "butterflies/butterfly.h"

// Copies the template's materials, groups, indices and joint-local vertices
// and gives every joint an identity pose. False when the species has no
// template or memory runs out.
bool MakeStillButterfly(const Species& species, Butterfly& butterfly);

// Poses the mesh with the wings turned by degrees about their joints' z axes
// (left by the rotation, right by its inverse), as the flight does.
void PoseWings(Butterfly& butterfly, const Species& species, float degrees);

#endif
