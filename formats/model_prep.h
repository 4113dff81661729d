// Brings a freshly read model to its display size and moves its vertices and
// normals into the rest frames of the joints that move them, the form in
// which the skeletal animation poses a mesh.
#ifndef GOSSAMIRE_FORMATS_MODEL_PREP_H
#define GOSSAMIRE_FORMATS_MODEL_PREP_H

#include "formats/ms3d.h"

// Multiplies every vertex position, joint position and translation key by
// factor (in double precision, stored as float). Rotations, normals and key
// times stay.
void ScaleModel(Ms3dModel& model, float factor);

// Builds the joint setups (parent index, degrees, rest matrices), then moves
// each vertex with a valid joint, and each triangle corner normal of such a
// vertex, into that joint's rest frame. Does nothing without joints. False
// only when the setups cannot be allocated.
bool PrepareJoints(Ms3dModel& model);

#endif
