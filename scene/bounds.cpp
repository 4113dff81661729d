#include "scene/bounds.h"

#include <cmath>

#include "scene/skeleton.h"

namespace {

int32_t JointCount(const Butterfly& b) {
  return (b.Skeleton && b.Poses) ? b.Skeleton->JointCount : 0;
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// The GL transforms and clips in float; a thousandth of the sphere and of its
// distance from the origin covers that rounding many times over.
constexpr double Margin = 1e-3;

}  // namespace

void MeasureReach(Butterfly& b) {
  const int32_t joints = JointCount(b);
  for (int32_t j = 0; j < joints; ++j) b.Poses[j].Reach = -1.0f;
  b.LooseReach = -1.0f;
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    const MeshVertex& v = b.Vertices[i];
    const float d = static_cast<float>(Length(v.Position.x, v.Position.y, v.Position.z));
    float& reach = (v.Joint >= 0 && v.Joint < joints) ? b.Poses[v.Joint].Reach : b.LooseReach;
    if (d > reach) reach = d;
  }
  b.ReachMeasured = true;
}

bool PosedSphere(const Butterfly& b, Vec3* centre, float* radius) {
  const double* o = b.Orientation.m;
  if (!b.ReachMeasured || o[3] != 0.0 || o[7] != 0.0 || o[11] != 0.0 || o[15] != 1.0) {
    return false;
  }
  // A vertex of joint j lies at World_j × local, so within |translation| +
  // stretch × Reach of the model origin.
  // A joint whose matrix went NaN makes the radius NaN, which MayShowIn draws.
  double reach = b.LooseReach > 0.0f ? b.LooseReach : 0.0;
  const int32_t joints = JointCount(b);
  for (int32_t j = 0; j < joints; ++j) {
    const JointPose& pose = b.Poses[j];
    if (pose.Reach < 0.0f) continue;
    const double* w = pose.World.m;
    const double r = Length(w[12], w[13], w[14]) + MatrixStretchBound(pose.World) * pose.Reach;
    if (!(r <= reach)) reach = r;
  }
  *centre = Vec3{static_cast<float>(b.Position.x + o[12]), static_cast<float>(b.Position.y + o[13]),
                 static_cast<float>(b.Position.z + o[14])};
  *radius = static_cast<float>(reach * MatrixStretchBound(b.Orientation));
  return true;
}

bool MayShowIn(const Butterfly& b, const FrustumPlanesRecord& view) {
  Vec3 c;
  float r = 0.0f;
  if (!PosedSphere(b, &c, &r)) return true;
  const double grown = r + Margin * (r + Length(c.x, c.y, c.z) + 1.0);
  // Not finite (a butterfly flown to NaN): drawn as before, whatever GL makes of it.
  if (!std::isfinite(grown)) return true;
  return SphereInFrustum(view, c.x, c.y, c.z, static_cast<float>(grown));
}
