#include "butterflies/skinning.h"

#include <cstring>

#include "butterflies/skeleton.h"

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
  Matrix4 old;
  int32_t oldJoint = -1;
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    MeshVertex& v = b.Vertices[i];
    const int32_t j = v.Joint;
    if (j < 0 || j >= joints || !moved[j]) continue;
    if (j != oldJoint) {  // vertices of one joint mostly lie together
      std::memcpy(old.m, previous[j], sizeof old.m);
      oldJoint = j;
    }
    Undo(old, v);
    Apply(b.Poses[j].World, v);
  }
}
