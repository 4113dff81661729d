// A species' joint hierarchy, built once from the prepared model and shared
// read-only by its template and every butterfly of the kind.
#ifndef GOSSAMIRE_SCENE_SKELETON_H
#define GOSSAMIRE_SCENE_SKELETON_H

#include <cstdint>
#include <memory>

#include "math/matrix4.h"
#include "math/vec3.h"

struct Ms3dModel;

struct SkeletonJoint {
  int32_t Parent = -1;  // negative for a root
  Vec3 RestRotation;    // degrees
  Vec3 RestPosition;    // relative to the parent
  Matrix4 RestLocal;    // rest rotation with the rest position as translation
};

struct Skeleton {
  int32_t JointCount = 0;
  std::unique_ptr<SkeletonJoint[]> Joints;  // in model order
};

// Fills the skeleton from the prepared model's joint setups. Out of memory is
// fatal ("Unable to allocate memory!") and returns false.
bool BuildSkeleton(Skeleton& skeleton, const Ms3dModel& model);

#endif
