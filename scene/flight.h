// The flight behaviour: each frame a butterfly flies toward a wandering
// waypoint, turns at limited rates, bobs with its wing beats, stays in view
// once it has come into it, settles now and then on one of the two landing
// planes, rests with slowly moving wings and takes off again.
#ifndef GOSSAMIRE_SCENE_FLIGHT_H
#define GOSSAMIRE_SCENE_FLIGHT_H

#include "math/frustum.h"
#include "scene/butterfly.h"

// The landing planes: just in front of the backdrop, and near the viewer.
constexpr float BackLandingPlane = -40.0f;
constexpr float FrontLandingPlane = 32.0f;

// The longest step one pass of the behaviour takes. The approach steps stay
// well short of overshooting (the wing approach closes two thirds of its gap),
// and a wing stroke spans several passes, as the beat's lift needs: a longer
// frame runs in several passes of this length or less, so a slow machine
// flies like a fast one. Frames of 30 per second and more run as they are.
constexpr float MaxFlightSubStep = 1.0f / 30.0f;
// The most time one frame moves the butterflies on. A longer frame (a host
// that was paused, a suspended machine) carries on as if this much had passed.
constexpr float MaxFlightStep = 0.2f;

// One frame of the butterfly's behaviour in the given view, then the mesh
// posed by its wings.
// The step is bounded first: negative (or NaN) counts as 0, anything above
// MaxFlightStep as MaxFlightStep, and it runs in equal passes of at most
// MaxFlightSubStep; the mesh is posed once, after the last pass.
void UpdateFlight(Butterfly& butterfly, const FrustumPlanesRecord& view, float speedFactor,
                  float timeStep);

// One pass of the behaviour with the step exactly as given: smoothing, the
// state's step and the wing step of the state it is in afterwards (no posing).
void FlightPass(Butterfly& butterfly, const FrustumPlanesRecord& view, float speedFactor,
                float dt);

// Turns the body toward the Target at limited rates: updates DesiredTurnRate,
// TurnRate, Angles, Orientation and Heading.
void Steer(Butterfly& butterfly, float maxTurnRate, float dt);

// The direction from point to the butterfly in body axes, of length 100
// (zero when the two coincide).
Vec3 OffsetFromPointInBody(const Butterfly& butterfly, Vec3 point);

// Writes the wing rotation into the two wing joints' Animation (the right one
// the transpose of the left) and poses the mesh.
void PoseWings(Butterfly& butterfly);

#endif
