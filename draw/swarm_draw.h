// The swarm's draw: every released butterfly, in the pass's arrays.
#ifndef GOSSAMIRE_DRAW_SWARM_DRAW_H
#define GOSSAMIRE_DRAW_SWARM_DRAW_H

struct FrustumPlanesRecord;
struct Swarm;

// Draws every made, released butterfly of the swarm, as a shadow or as
// itself. Given a view (in the shadow pass, ShadowCasterView's planes), those
// that cannot show in it are left out before any GL call.
void DrawSwarm(const Swarm& swarm, bool shadowPass, const FrustumPlanesRecord* view = nullptr);

#endif
