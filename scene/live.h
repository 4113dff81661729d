// Live butterflies: made from a loaded species, reset to wait, and switched
// between their flight states with the random values each state starts with.
#ifndef GOSSAMIRE_SCENE_LIVE_H
#define GOSSAMIRE_SCENE_LIVE_H

#include <cstdint>

#include "scene/butterfly.h"

struct Species;

// Copies the species' template mesh and gives each material its own texture,
// drawn at random among the species' textures. False when an array cannot be
// made (fatal, "Unable to allocate memory!", for materials and groups); the
// arrays made so far stay for ReleaseArrays.
bool InitFromSpecies(Butterfly& butterfly, const ::Species& species);

// Back to the origin, not yet in view, Inactive; mesh and timers unchanged.
void Reset(Butterfly& butterfly);

// Stores the state and draws the random values it starts with: Flying takes
// off from rest with a new pace, Settled draws its rest time and wing opening.
void SetState(Butterfly& butterfly, int32_t state);

#endif
