// Posing a live butterfly's mesh by its skeleton. The posed vertices are kept
// in the butterfly's own array between frames; each frame first takes them
// back to joint-local form with the previous matrices, then carries them by
// the new ones.
#ifndef GOSSAMIRE_SCENE_SKINNING_H
#define GOSSAMIRE_SCENE_SKINNING_H

#include "scene/butterfly.h"

// Every vertex back to its joint-local form with its joint's current World.
void UndoSkinning(Butterfly& butterfly);
// Local = RestLocal × Animation for every joint in index order, and World =
// the parent's World × Local (Local for a root).
void ComputeJointMatrices(Butterfly& butterfly);
// Every vertex carried by its joint's World.
void ApplySkinning(Butterfly& butterfly);

// The three above, fast: ComputeJointMatrices, then every vertex of a joint
// whose World changed is the species template's joint-local vertex carried by
// the new World (in float); the others are left as they are, the round trip
// would only add rounding. Without a matching template each such vertex goes
// back and forth as in UndoSkinning and ApplySkinning. Allocates nothing.
void PoseMesh(Butterfly& butterfly);

#endif
