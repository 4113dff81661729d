// The swarm's draw: every released butterfly, in the pass's arrays.
#ifndef GOSSAMIRE_DRAW_SWARM_DRAW_H
#define GOSSAMIRE_DRAW_SWARM_DRAW_H

struct Swarm;

// Draws every made, released butterfly of the swarm, as a shadow or as
// itself.
void DrawSwarm(const Swarm& swarm, bool shadowPass);

#endif
