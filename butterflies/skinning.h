// Posing a live butterfly's mesh by its skeleton. The posed vertices are kept
// in the butterfly's own array between frames; each frame first takes them
// back to joint-local form with the previous matrices, then carries them by
// the new ones.
#ifndef GOSSAMIRE_BUTTERFLIES_SKINNING_H
#define GOSSAMIRE_BUTTERFLIES_SKINNING_H

#include "butterflies/butterfly.h"

// Every vertex back to its joint-local form with its joint's current World.
void UndoSkinning(Butterfly& butterfly);
// Local = RestLocal × Animation for every joint in index order, and World =
// the parent's World × Local (Local for a root).
void ComputeJointMatrices(Butterfly& butterfly);
// Every vertex carried by its joint's World.
void ApplySkinning(Butterfly& butterfly);

// The three above in one pass over the vertices: ComputeJointMatrices, then
// each vertex taken back with the joint's previous World and carried by its
// new one. A vertex whose joint's World did not change is left as it is (the
// round trip would only add rounding). Allocates nothing.
void PoseMesh(Butterfly& butterfly);

#endif
