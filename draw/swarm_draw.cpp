// Kept apart from the rest of the swarm so that what only moves butterflies
// (the tests of flight, the soak, the benchmarks) links without the renderer.
#include "scene/swarm.h"
#include "draw/butterfly_draw.h"

void Swarm::Draw(bool shadowPass) const {
  BeginButterflyArrays(shadowPass);
  for (int32_t i = 0; i < ButterflyCount; ++i) {
    const Butterfly& b = Butterflies[i];
    if (b.Made && b.State != Inactive) DrawButterflyInPass(b, shadowPass);
  }
  EndButterflyArrays(shadowPass);
}
