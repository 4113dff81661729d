// The sphere that holds a posed butterfly where it is drawn, and whether any
// of it can show in a view: butterflies wholly outside the view (most of a
// swarm that is still flying in) are then drawn with no GL call at all.
#ifndef GOSSAMIRE_SCENE_BOUNDS_H
#define GOSSAMIRE_SCENE_BOUNDS_H

#include "math/frustum.h"
#include "scene/butterfly.h"

// Fills each joint's Reach and the LooseReach from the vertices as the
// species' template holds them (joint-local), so before any pose.
void MeasureReach(Butterfly& butterfly);

// A sphere in the world holding every vertex as posed now, drawn at Position
// turned by Orientation: the joints' World matrices bound each joint's
// vertices, so no vertex is visited. False when the reach was never measured
// or the orientation is not affine.
bool PosedSphere(const Butterfly& butterfly, Vec3* centre, float* radius);

// False only when the posed butterfly lies wholly outside one plane of view
// (with a margin for the GL's rounding), so that drawing it could not touch a
// pixel; true when unknown. A view of planes mapped by the shadow matrix
// (FrustumThrough) asks the same of the butterfly's shadow.
bool MayShowIn(const Butterfly& butterfly, const FrustumPlanesRecord& view);

#endif
