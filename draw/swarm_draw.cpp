// Kept out of the scene so that what only moves butterflies (the tests of
// flight, the soak, the benchmarks) links without the renderer.
#include "draw/swarm_draw.h"

#include "draw/butterfly_draw.h"
#include "scene/bounds.h"
#include "scene/swarm.h"

void DrawSwarm(const Swarm& swarm, bool shadowPass, const FrustumPlanesRecord* view) {
  BeginButterflyArrays(shadowPass);
  for (int32_t i = 0; i < swarm.ButterflyCount; ++i) {
    const Butterfly& b = swarm.Butterflies[i];
    if (!b.Made || b.State == Inactive) continue;
    // A shadow too faint to draw needs no bounds.
    if (shadowPass && !(ShadowAlpha(b.Position.z) > 0.0f)) continue;
    if (view && !MayShowIn(b, *view)) continue;
    DrawButterflyInPass(b, shadowPass);
  }
  EndButterflyArrays(shadowPass);
}
