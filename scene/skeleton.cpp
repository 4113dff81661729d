/*
 * Turns the prepared model's joint setups into the rest pose that ComputeJointMatrices later
 * multiplies by each joint's animation. Parents are kept as indexes, so the joints stay in model
 * order.
 */
#include "scene/skeleton.h"

#include "base/fatal.h"
#include "formats/ms3d.h"
#include "formats/owned_array.h"
#include "math/quat.h"

bool BuildSkeleton(Skeleton& skeleton, const Ms3dModel& model) {
  skeleton.JointCount = model.JointCount;
  skeleton.Joints = NewArray<SkeletonJoint>(skeleton.JointCount);
  if (!skeleton.Joints) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  for (int32_t j = 0; j < skeleton.JointCount; ++j) {
    const JointSetup& setup = model.JointSetups[j];
    SkeletonJoint& joint = skeleton.Joints[j];
    joint.Parent = setup.ParentIndex;
    joint.RestRotation = setup.Rotation;
    joint.RestPosition = setup.Position;
    joint.RestLocal = QuatToMatrix(
        QuatFromEulerDegrees(joint.RestRotation.x, joint.RestRotation.y, joint.RestRotation.z));
    // The translation is set last because the assignment above replaces the whole matrix.
    MatrixSetTranslation(joint.RestLocal, joint.RestPosition.x, joint.RestPosition.y,
                         joint.RestPosition.z);
  }
  return true;
}
