#include "still_butterfly.h"

#include <algorithm>
#include <new>

#include "butterflies/skeleton.h"
#include "math/matrix4.h"

namespace {

template <typename T>
bool CopyArray(std::unique_ptr<T[]>& to, const std::unique_ptr<T[]>& from, std::size_t count) {
  to.reset();
  if (count == 0 || !from) return true;
  to.reset(new (std::nothrow) T[count]);
  if (!to) return false;
  std::copy(from.get(), from.get() + count, to.get());
  return true;
}

// The joint-local vertices carried by each joint's World (rest pose times
// Animation, parent before child), written over the butterfly's vertices.
void Skin(Butterfly& b, const Butterfly& source) {
  const Skeleton& skeleton = *b.Skeleton;
  for (int32_t j = 0; j < skeleton.JointCount; ++j) {
    JointPose& pose = b.Poses[j];
    pose.Local = MatrixMultiply(skeleton.Joints[j].RestLocal, pose.Animation);
    pose.World = (pose.Parent >= 0 && pose.Parent < skeleton.JointCount)
                     ? MatrixMultiply(b.Poses[pose.Parent].World, pose.Local)
                     : pose.Local;
  }
  for (uint16_t i = 0; i < b.VertexCount; ++i) {
    const MeshVertex& rest = source.Vertices[i];
    MeshVertex& v = b.Vertices[i];
    v = rest;
    if (rest.Joint < 0 || rest.Joint >= skeleton.JointCount) continue;
    const Matrix4& w = b.Poses[rest.Joint].World;
    v.Position = MatrixTranslatePoint(w, MatrixRotateVector(w, rest.Position));
    v.Normal = MatrixRotateVector(w, rest.Normal);
  }
}

}  // namespace

bool MakeStillButterfly(const Species& species, Butterfly& b) {
  const Butterfly* t = species.Template.get();
  if (!t || !species.Skeleton) return false;
  ReleaseArrays(b);
  b.Skeleton = species.Skeleton.get();
  b.Species = &species;
  const int32_t joints = species.Skeleton->JointCount;
  if (joints > 0) {
    b.Poses.reset(new (std::nothrow) JointPose[joints]);
    if (!b.Poses) return false;
    for (int32_t j = 0; j < joints; ++j) b.Poses[j].Parent = species.Skeleton->Joints[j].Parent;
  }
  if (!CopyArray(b.Materials, t->Materials, t->MaterialCount) ||
      !CopyArray(b.Groups, t->Groups, t->GroupCount) ||
      !CopyArray(b.Indices, t->Indices, 3u * t->TriangleCount) ||
      !CopyArray(b.Vertices, t->Vertices, t->VertexCount)) {
    ReleaseArrays(b);
    return false;
  }
  b.MaterialCount = t->MaterialCount;
  b.GroupCount = t->GroupCount;
  b.TriangleCount = t->TriangleCount;
  b.VertexCount = t->VertexCount;
  b.VertexCapacity = t->VertexCount;
  return true;
}

void PoseWings(Butterfly& b, const Species& species, float degrees) {
  const int32_t joints = b.Skeleton ? b.Skeleton->JointCount : 0;
  b.WingAngles = Vec3{0.0f, 0.0f, degrees};
  b.WingMatrix = MatrixFromEulerDegrees(0.0f, 0.0f, degrees);
  // A species without both wing joints keeps its rest pose.
  if (species.LeftWingJoint > 0 && species.RightWingJoint > 0 &&
      species.LeftWingJoint < joints && species.RightWingJoint < joints) {
    b.Poses[species.LeftWingJoint].Animation = b.WingMatrix;
    b.Poses[species.RightWingJoint].Animation = MatrixTranspose(b.WingMatrix);
  }
  Skin(b, *species.Template);
}
