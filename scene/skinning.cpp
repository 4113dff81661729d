#include "scene/skinning.h"

#include <cstring>

#include "scene/skeleton.h"
#include "scene/species.h"

namespace {

// The joint that carries a vertex; null for one that belongs to no joint.
inline const Matrix4* JointWorld(const Butterfly& b, int32_t jointCount, int8_t joint) {
  return (joint >= 0 && joint < jointCount) ? &b.Poses[joint].World : nullptr;
}

inline void Undo(const Matrix4& w, MeshVertex& v) {
  v.Position = MatrixInverseRotateVector(w, MatrixInverseTranslatePoint(w, v.Position));
  v.Normal = MatrixInverseRotateVector(w, v.Normal);
}

inline void Apply(const Matrix4& w, MeshVertex& v) {
  v.Position = MatrixTranslatePoint(w, MatrixRotateVector(w, v.Position));
  v.Normal = MatrixRotateVector(w, v.Normal);
}

int32_t JointCount(const Butterfly& b) {
  return (b.Skeleton && b.Poses) ? b.Skeleton->JointCount : 0;
}

}  // namespace

void UndoSkinning(Butterfly& b) {
  const int32_t joints = JointCount(b);
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    MeshVertex& v = b.Vertices[i];
    if (const Matrix4* w = JointWorld(b, joints, v.Joint)) Undo(*w, v);
  }
}

void ComputeJointMatrices(Butterfly& b) {
  const int32_t joints = JointCount(b);
  for (int32_t j = 0; j < joints; ++j) {
    JointPose& pose = b.Poses[j];
    pose.Local = MatrixMultiply(b.Skeleton->Joints[j].RestLocal, pose.Animation);
    // A parent index past the joints is treated as a root rather than read.
    if (pose.Parent >= 0 && pose.Parent < joints) {
      pose.World = MatrixMultiply(b.Poses[pose.Parent].World, pose.Local);
    } else {
      pose.World = pose.Local;
    }
  }
}

void ApplySkinning(Butterfly& b) {
  const int32_t joints = JointCount(b);
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    MeshVertex& v = b.Vertices[i];
    if (const Matrix4* w = JointWorld(b, joints, v.Joint)) Apply(*w, v);
  }
}

namespace {

// A joint's World rounded to float: rotation columns and translation.
struct FloatPose {
  float r[9];
  float t[3];
};

inline void ToFloat(const Matrix4& w, FloatPose& f) {
  const double* e = w.m;
  for (int c = 0; c < 3; ++c) {
    for (int row = 0; row < 3; ++row) f.r[3 * c + row] = static_cast<float>(e[4 * c + row]);
    f.t[c] = static_cast<float>(e[12 + c]);
  }
}

inline Vec3 Rotate(const FloatPose& f, Vec3 v) {
  return Vec3{f.r[0] * v.x + f.r[3] * v.y + f.r[6] * v.z,
              f.r[1] * v.x + f.r[4] * v.y + f.r[7] * v.z,
              f.r[2] * v.x + f.r[5] * v.y + f.r[8] * v.z};
}

// The template the butterfly was copied from, when its mesh still matches.
const MeshVertex* JointLocalVertices(const Butterfly& b) {
  const Butterfly* t = b.Species && b.Species->Template ? b.Species->Template.get() : nullptr;
  return t && t->Vertices && t->VertexCount == b.VertexCount ? t->Vertices.get() : nullptr;
}

}  // namespace

void PoseMesh(Butterfly& b) {
  // A vertex names its joint with an int8, so only the first 128 joints carry any.
  const int32_t joints = JointCount(b) < 128 ? JointCount(b) : 128;
  double previous[128][16];  // each joint's World before this frame
  for (int32_t j = 0; j < joints; ++j) {
    std::memcpy(previous[j], b.Poses[j].World.m, sizeof previous[j]);
  }
  ComputeJointMatrices(b);
  // Joints whose World is bit for bit what it was need no vertex work: the
  // body, and every joint of a butterfly without wings, stay put.
  bool moved[128];
  bool anyMoved = false;
  for (int32_t j = 0; j < joints; ++j) {
    moved[j] = std::memcmp(previous[j], b.Poses[j].World.m, sizeof previous[j]) != 0;
    anyMoved = anyMoved || moved[j];
  }
  if (!anyMoved) return;
  const MeshVertex* local = JointLocalVertices(b);
  if (!local) {  // no template to pose from: back and forth through the matrices
    Matrix4 old;
    for (uint32_t i = 0; i < b.VertexCount; ++i) {
      MeshVertex& v = b.Vertices[i];
      const int32_t j = v.Joint;
      if (j < 0 || j >= joints || !moved[j]) continue;
      std::memcpy(old.m, previous[j], sizeof old.m);
      Undo(old, v);
      Apply(b.Poses[j].World, v);
    }
    return;
  }
  // The joint-local vertices are the template's: carrying them by the new
  // World gives what undoing and redoing the pose gives, up to rounding,
  // in one transform instead of two, and rounding never builds up.
  FloatPose pose[128];
  for (int32_t j = 0; j < joints; ++j) {
    if (moved[j]) ToFloat(b.Poses[j].World, pose[j]);
  }
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    MeshVertex& v = b.Vertices[i];
    const int32_t j = v.Joint;
    if (j < 0 || j >= joints || !moved[j]) continue;
    const FloatPose& f = pose[j];
    const Vec3 p = Rotate(f, local[i].Position);
    v.Position = Vec3{p.x + f.t[0], p.y + f.t[1], p.z + f.t[2]};
    v.Normal = Rotate(f, local[i].Normal);
  }
}
