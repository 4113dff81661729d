/*
 * Moves a butterfly through one frame: the time step is bounded and split into passes, and the
 * mesh is posed once after the last of them. A pass eases pace and speed, runs the flying or the
 * settled step, then the wing step of whichever state that leaves. The parts work on each other
 * through the Butterfly record: wing strokes drive Lift, which the next flying step turns into
 * height, and Steer leaves the Heading along which the next pass travels. Position, angles and
 * timers therefore depend on this order of steps.
 */
#include "scene/flight.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "math/quat.h"
#include "scene/live.h"
#include "scene/skinning.h"
#include "scene/species.h"

namespace {

constexpr double BaseSpeed = 40.0;
constexpr float MaxTurnRate = 30.0f;
constexpr double OffsetLength = 100.0;
constexpr float PitchLimit = 45.0f;
// Degrees per second: the roll of up to 45 degrees kept from a landing is gone 0.15 s after
// take-off.
constexpr double RollReturnRate = 300.0;
constexpr float KeepWaypointMargin = 5.0f;
constexpr float RetargetPeriod = 10.0f;
constexpr double FlyingWingRate = 20.0;
constexpr double SettledWingRate = 5.0;
constexpr float FullStroke = 140.0f;
// Below FullStroke because the approach only closes a share of its gap: in passes of 1/30 s the
// wings go 0, 93.3, 124.4, 134.8, 138.3 and then turn back.
constexpr float StrokeTurnsBack = 135.0f;
constexpr float StrokeStartsBelow = 10.0f;
constexpr float LiftLimit = 100.0f;
constexpr double SettleRate = 10.0;

// A positive radius lets the point stray that far outside the view; a negative one asks for it to
// be that far inside.
inline bool InView(const FrustumPlanesRecord& view, Vec3 p, float radius) {
  return SphereInFrustum(view, p.x, p.y, p.z, radius);
}

// x += (target - x) × rate, component by component, in double precision.
inline Vec3 Approach(Vec3 x, Vec3 target, double rate) {
  return Vec3{static_cast<float>(x.x + (static_cast<double>(target.x) - x.x) * rate),
              static_cast<float>(x.y + (static_cast<double>(target.y) - x.y) * rate),
              static_cast<float>(x.z + (static_cast<double>(target.z) - x.z) * rate)};
}

// Below -360 gains a turn, then above 360 loses one.
inline float WrapDegrees(float a) {
  // One turn is enough, as a pass adds only a few degrees: 365 becomes 5, -365 becomes -5.
  if (a < -360.0f) a = static_cast<float>(a + 360.0);
  if (a > 360.0f) a = static_cast<float>(a - 360.0);
  return a;
}

// Draws a new waypoint (z first) and pace.
void PickWaypoint(Butterfly& b) {
  b.StateTimer = RetargetPeriod;
  b.Target.z = static_cast<float>((RandomNext() % 400) * 0.1 - 20.0);
  b.Target.y = static_cast<float>((RandomNext() % 800) * 0.1 - 40.0);
  b.Target.x = static_cast<float>((RandomNext() % 800) * 0.1 - 40.0);
  b.TargetPace = static_cast<float>((RandomNext() % 200) * 0.01 + 0.5);
}

void Settle(Butterfly& b, float yaw) {
  SetState(b, Settled);
  // Taken before Angles is overwritten, so the blend starts from the attitude in flight.
  b.SettleFrom = QuatFromMatrix(b.Orientation);
  const int32_t roll = RandomNext() % 90 - 45;
  // Angles takes the landed pose at once while Orientation blends toward it. Steer carries on from
  // these angles after take-off, where its limit cuts the pitch of 90 to 45 in the first flying
  // pass.
  b.Angles = Vec3{90.0f, yaw, static_cast<float>(roll)};
  b.SettleTo = QuatFromMatrix(MatrixFromEulerDegrees(b.Angles.x, b.Angles.y, b.Angles.z));
  b.SettleBlend = 0.0f;
}

// On a landing plane with the landing timer run out: settle when far enough
// inside the view, else wait 2 to 7 seconds more.
void ReachPlane(Butterfly& b, const FrustumPlanesRecord& view, float extent, float yaw) {
  if (b.LandingTimer >= 0.0f) return;
  if (InView(view, b.Position, -0.5f * extent)) {
    Settle(b, yaw);
  } else {
    b.LandingTimer = static_cast<float>(RandomNext() % 6 + 2);
  }
}

void FlyingStep(Butterfly& b, const FrustumPlanesRecord& view, float speedFactor, float dt) {
  const Species& species = *b.Species;
  const double s = species.SizeFactor;
  const float e = species.Extent;
  const Vec3 old = b.Position;
  // With size factor, pace and speedFactor all 1 this is 40 units per second; a size factor of 0.5
  // gives 30. Speed only eases toward it, from the next pass on.
  b.TargetSpeed = static_cast<float>((s + 1.0) * 0.5 * b.Pace * speedFactor * BaseSpeed);
  const double travel = static_cast<double>(b.Speed) * dt;
  b.Position = Vec3{static_cast<float>(b.Position.x + b.Heading.x * travel),
                    static_cast<float>(b.Position.y + b.Heading.y * travel),
                    static_cast<float>(b.Position.z + b.Heading.z * travel)};
  // Lift acts as a vertical speed: at 100, with size factor and speedFactor 1, a pass of 1/30 s
  // climbs 3.3 units.
  b.Position.y = static_cast<float>(b.Position.y +
                                    (s + 1.0) * 0.5 * (static_cast<double>(speedFactor) * b.Lift * dt));
  const bool entered = b.EnteredView;  // once in view, never out of it again
  // Undone before Steer, so that it aims from the position kept. The turn and the timers still
  // advance, so a butterfly held at the edge can come round to a heading that leads back inside.
  if (entered && !InView(view, b.Position, 2.0f * e)) b.Position = old;
  Steer(b, MaxTurnRate, dt);
  b.LandingTimer -= dt;
  if (b.Position.z < BackLandingPlane) {
    b.Position.z = BackLandingPlane;
    ReachPlane(b, view, e, 180.0f);
  }
  if (b.Position.z > FrontLandingPlane) {
    b.Position.z = FrontLandingPlane;
    ReachPlane(b, view, e, 0.0f);
  }
  // The view is wider just behind the back plane than on it, so holding a
  // butterfly on the plane can move it out of view: the position it ends the
  // frame at is what counts, both for coming into view and for staying in it.
  if (entered) {
    // A butterfly that has just settled passed the stricter test in ReachPlane, so with a positive
    // extent this does not pull it off its plane.
    if (!InView(view, b.Position, 2.0f * e)) b.Position = old;
  } else {
    b.EnteredView = InView(view, b.Position, 2.0f * e);
  }
  b.StateTimer -= dt;
  const float d2 = DistanceSquared(b.Position, b.Target);
  const double ra = s * 0.5 + 0.5;
  // The waypoint counts as reached within 10 units at size factor 1, or 7.5 at 0.5. Beyond the
  // view by more than the margin, the last test draws a new waypoint each pass.
  if (b.StateTimer < 0.0f || d2 < ra * ra * 100.0 || !InView(view, b.Position, KeepWaypointMargin)) {
    PickWaypoint(b);
  }
}

void TakeOff(Butterfly& b) {
  SetState(b, Flying);
  b.WingTargets.z = FullStroke;
  b.Lift = 0.0f;
  b.WingTimer = 0.0f;
  // Points away from the plane for the first flying pass only: that pass travels along it, then
  // Steer derives Heading from Angles again.
  if (b.Position.z < 0.0f) b.Heading.z = 1.0f;
  if (b.Position.z > 0.0f) b.Heading.z = -1.0f;
  b.LandingTimer = static_cast<float>(RandomNext() % 20 + 5.0);
}

void SettledStep(Butterfly& b, float dt) {
  if (b.SettleBlend < 1.0f) {
    // Full after 0.1 s; the cap makes the last slerp end on SettleTo, after which Orientation is
    // left alone.
    b.SettleBlend = std::min(1.0f, static_cast<float>(b.SettleBlend + dt * SettleRate));
    b.SettleCurrent = QuatSlerp(b.SettleFrom, b.SettleTo, b.SettleBlend);
    b.Orientation = QuatToMatrix(b.SettleCurrent);
  }
  b.StateTimer -= dt;
  if (b.StateTimer < 0.0f) TakeOff(b);
}

void BuildWingMatrix(Butterfly& b) {
  b.WingMatrix = MatrixFromEulerDegrees(b.WingAngles.x, b.WingAngles.y, b.WingAngles.z);
}

// A quick stroke to 140 degrees and back; the stroke lifts, the pause sinks.
void FlyingWingStep(Butterfly& b, float dt) {
  b.WingTimer -= dt;
  // A stroke needs both the pause to be over and the wings nearly closed. The timer restarts as
  // the stroke begins, so the pause of 0 to 0.69 s includes the time of the stroke itself.
  if (b.WingTimer < 0.0f && b.WingAngles.z < StrokeStartsBelow) {
    double pause = (RandomNext() % 70) * 0.01;
    if (b.Lift < -50.0f) pause *= 0.5;
    b.WingTimer = static_cast<float>(pause);
    b.WingTargets = Vec3{0.0f, 0.0f, FullStroke};
  }
  if (b.WingAngles.z > StrokeTurnsBack) b.WingTargets = Vec3{};
  const double angle = b.WingAngles.z;
  // The target, not the angle, tells the opening stroke from the return. In 1/30 s opening adds
  // about 23 to Lift, while wings at rest at 0 degrees take off 18.7 and wings near 140 almost
  // nothing.
  if (b.WingTargets.z > StrokeStartsBelow) {
    b.Lift = std::min(LiftLimit, static_cast<float>(b.Lift + dt * 700.0 + dt * angle * 0.025));
  } else {
    b.Lift = std::max(-LiftLimit, static_cast<float>(b.Lift - (FullStroke - angle) * dt * 4.0));
  }
  b.WingAngles = Approach(b.WingAngles, b.WingTargets, dt * FlyingWingRate);
  BuildWingMatrix(b);
}

// After each wait the wings move for 0.2 s toward a new opening.
void SettledWingStep(Butterfly& b, float dt) {
  b.WingTimer -= dt;
  if (b.WingTimer < -0.2f) {
    b.WingTimer = static_cast<float>((RandomNext() % 200) * 0.01);
    const int32_t opening = RandomNext() % 90;
    b.WingTargets = Vec3{0.0f, 0.0f, static_cast<float>(opening)};
  } else if (b.WingTimer < 0.0f) {
    // Six passes of 1/30 s fit into the 0.2 s and each closes a sixth of the gap, so the wings
    // stop about a third short of their target and hold there.
    b.WingAngles = Approach(b.WingAngles, b.WingTargets, dt * SettledWingRate);
    BuildWingMatrix(b);
  }
}

bool HasWings(const Butterfly& b) {
  const int32_t joints = b.Skeleton ? b.Skeleton->JointCount : 0;
  const Species& s = *b.Species;
  // Joint 0 does not count as a wing, and the upper bound keeps PoseWings inside the Poses array.
  return s.LeftWingJoint > 0 && s.RightWingJoint > 0 && s.LeftWingJoint < joints &&
         s.RightWingJoint < joints;
}

}  // namespace

Vec3 OffsetFromPointInBody(const Butterfly& b, Vec3 point) {
  const Vec3 d = Vec3Sub(b.Position, point);
  const Vec3 body = MatrixInverseRotateVector(b.Orientation, d);
  const double x = body.x, y = body.y, z = body.z;
  const double length = std::sqrt(x * x + y * y + z * z);
  // Avoids dividing by zero when the butterfly is exactly at the point.
  if (length == 0.0) return Vec3{};
  const double scale = OffsetLength / length;
  return Vec3{static_cast<float>(x * scale), static_cast<float>(y * scale),
              static_cast<float>(z * scale)};
}

void Steer(Butterfly& b, float maxTurnRate, float dt) {
  const Vec3 o = OffsetFromPointInBody(b, b.Target);
  float yawRate = o.x > 0.0f ? -maxTurnRate : maxTurnRate;
  float pitchRate = o.y > 0.0f ? -maxTurnRate : maxTurnRate;
  // The offset runs from the target to the body, so a target ahead has negative z. As its length
  // is 100, the limits 5 and 15 are angles of about 3 and 9 degrees.
  if (o.z < 0.0f) {  // fine aim at a waypoint ahead
    if (std::fabs(o.x) < 5.0f) yawRate = 0.0f;
    else if (std::fabs(o.x) < 15.0f) yawRate *= 0.5f;
    if (std::fabs(o.y) < 5.0f) pitchRate = 0.0f;
    else if (std::fabs(o.y) < 15.0f) pitchRate *= 0.5f;
  }
  const float pitch = b.Angles.x;
  // Only a pitch moving further from level is damped: at 37 degrees a rate of 30 becomes 7.5,
  // while the way back keeps its full rate.
  if ((pitch > 0.0f && pitchRate > 0.0f) || (pitch < 0.0f && pitchRate < 0.0f)) {
    const float a = std::fabs(pitch);
    if (a > 40.0f) pitchRate = 0.0f;
    else if (a > 35.0f) pitchRate *= 0.25f;
    else if (a > 30.0f) pitchRate *= 0.5f;
  }
  b.DesiredTurnRate.x = pitchRate;
  b.DesiredTurnRate.y = yawRate;
  b.TurnRate = Approach(b.TurnRate, b.DesiredTurnRate, dt);
  Vec3& a = b.Angles;
  a.x = static_cast<float>(a.x + static_cast<double>(b.TurnRate.x) * dt);
  a.y = static_cast<float>(a.y + static_cast<double>(b.TurnRate.y) * dt);
  a.z = static_cast<float>(a.z + static_cast<double>(b.TurnRate.z) * dt);
  a.y = WrapDegrees(a.y);
  a.x = WrapDegrees(a.x);
  a.z = WrapDegrees(a.z);
  // Still needed after the damping, because TurnRate lags behind the desired rate and can carry
  // the pitch on.
  a.x = std::min(PitchLimit, std::max(-PitchLimit, a.x));
  if (a.z > 0.0f) {
    a.z = static_cast<float>(a.z - RollReturnRate * dt);
    if (a.z < 0.0f) a.z = 0.0f;
  } else if (a.z < 0.0f) {
    a.z = static_cast<float>(a.z + RollReturnRate * dt);
    if (a.z > 0.0f) a.z = 0.0f;
  }
  b.Orientation = MatrixFromEulerDegrees(a.x, a.y, a.z);
  b.Heading = MatrixTransformPoint(b.Orientation, Vec3{0.0f, 0.0f, 1.0f});
}

// The step is not checked here: the wing approach closes 20 × dt of its gap, so a dt above 0.05 s
// would overshoot.
void FlightPass(Butterfly& b, const FrustumPlanesRecord& view, float speedFactor, float dt) {
  b.Pace = static_cast<float>(b.Pace + (static_cast<double>(b.TargetPace) - b.Pace) * dt);
  b.Speed = static_cast<float>(b.Speed + (static_cast<double>(b.TargetSpeed) - b.Speed) * dt);
  if (b.State == Flying) {
    FlyingStep(b, view, speedFactor, dt);
  } else if (b.State == Settled) {
    SettledStep(b, dt);
  } else {
    return;
  }
  if (!HasWings(b)) return;
  if (b.State == Flying) {
    FlyingWingStep(b, dt);
  } else {
    SettledWingStep(b, dt);
  }
}

void PoseWings(Butterfly& b) {
  if (HasWings(b)) {
    b.Poses[b.Species->LeftWingJoint].Animation = b.WingMatrix;
    // The transpose of a rotation is its inverse, so the wings turn by opposite amounts.
    b.Poses[b.Species->RightWingJoint].Animation = MatrixTranspose(b.WingMatrix);
  }
  PoseMesh(b);
}

void UpdateFlight(Butterfly& b, const FrustumPlanesRecord& view, float speedFactor,
                  float timeStep) {
  if (!b.Species) return;
  // "!(x > 0)" also catches NaN.
  const float step = !(timeStep > 0.0f) ? 0.0f : std::min(timeStep, MaxFlightStep);
  // The small deduction keeps a frame of 1/30 s, rounded slightly up, from becoming two passes. A
  // step of 0.05 s gives two passes of 0.025 s, and a step of 0 still gives one.
  const int passes = std::max(1, static_cast<int>(std::ceil(step / MaxFlightSubStep - 1e-4f)));
  const float dt = step / passes;
  for (int i = 0; i < passes; ++i) FlightPass(b, view, speedFactor, dt);
  if (b.State == Flying || b.State == Settled) PoseWings(b);
}
