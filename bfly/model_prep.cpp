/*
 * Scales a loaded model and brings its mesh into the form that skinning needs, with each vertex
 * and normal expressed relative to its joint. PrepareJoints first builds a setup per joint, then
 * the rest matrices from those setups, then moves the mesh with the finished matrices, so the
 * three steps cannot change places. ScaleModel has to run before it, because the setups copy the
 * joint positions and are not scaled afterwards. PrepareJoints is meant for one run per model: a
 * second would move the already moved vertices again.
 */
#include "bfly/model_prep.h"

#include <cstring>

#include "bfly/owned_array.h"
#include "math/quat.h"

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

Vec3 Scaled(Vec3 v, float factor) {
  return Vec3{static_cast<float>(static_cast<double>(v.x) * factor),
              static_cast<float>(static_cast<double>(v.y) * factor),
              static_cast<float>(static_cast<double>(v.z) * factor)};
}

// The joints hold radians but QuatFromEulerDegrees takes degrees: 1.5708 becomes about 90.
Vec3 Degrees(Vec3 radians) {
  return Vec3{static_cast<float>(radians.x * DegreesPerRadian),
              static_cast<float>(radians.y * DegreesPerRadian),
              static_cast<float>(radians.z * DegreesPerRadian)};
}

// The first joint whose name equals the parent name; -1 when it is empty or
// names no joint.
int32_t FindParent(const Ms3dModel& model, const char* parentName) {
  // Tested first, since an empty parent name would otherwise match a joint whose own name is
  // empty, and a root would gain a parent.
  if (parentName[0] == '\0') return -1;
  for (int32_t i = 0; i < model.JointCount; ++i) {
    if (std::strncmp(model.Joints[i].Name, parentName, sizeof model.Joints[i].Name) == 0) return i;
  }
  return -1;
}

bool BuildJointSetups(Ms3dModel& model) {
  model.JointSetups = NewArray<JointSetup>(model.JointCount);
  if (!model.JointSetups) return false;
  for (int32_t j = 0; j < model.JointCount; ++j) {
    JointSetup& setup = model.JointSetups[j];
    setup.Rotation = Degrees(model.Joints[j].Rotation);
    setup.Position = model.Joints[j].Position;
    setup.ParentIndex = FindParent(model, model.Joints[j].ParentName);
  }
  return true;
}

// A parent listed after its child is still the identity here, so such a
// child's Absolute equals its Relative.
void ComputeRestMatrices(Ms3dModel& model) {
  for (int32_t j = 0; j < model.JointCount; ++j) {
    JointSetup& setup = model.JointSetups[j];
    setup.Relative = QuatToMatrix(
        QuatFromEulerDegrees(setup.Rotation.x, setup.Rotation.y, setup.Rotation.z));
    // Comes after the rotation because that assigns the whole matrix and would wipe out a
    // translation set earlier.
    MatrixSetTranslation(setup.Relative, setup.Position.x, setup.Position.y, setup.Position.z);
    if (setup.ParentIndex == -1) {
      setup.Absolute = setup.Relative;
    } else {
      // The parent's matrix stands on the left, so the child's offset is taken in the parent's
      // space. Without rotation, a root at x = 10 and a child at x = 2 give the child an Absolute
      // at x = 12.
      setup.Absolute = MatrixMultiply(model.JointSetups[setup.ParentIndex].Absolute, setup.Relative);
    }
  }
}

// A vertex that fails this test belongs to no joint and stays in model space.
bool ValidJoint(const Ms3dModel& model, int8_t boneId) {
  return boneId >= 0 && boneId < model.JointCount;
}

// All vertices move before any normal; a shared vertex moves once, its
// corner normals once per corner.
void MoveMeshToJointSpace(Ms3dModel& model) {
  for (uint32_t i = 0; i < model.VertexCount; ++i) {
    Ms3dVertex& v = model.Vertices[i];
    if (!ValidJoint(model, v.BoneId)) continue;
    const Matrix4& a = model.JointSetups[v.BoneId].Absolute;
    // Absolute rotates and then translates, so the inverse takes off the translation first. With a
    // joint at x = 12 and no rotation, a vertex at x = 15 ends up at x = 3.
    v.Position = MatrixInverseRotateVector(a, MatrixInverseTranslatePoint(a, v.Position));
  }
  for (uint32_t i = 0; i < model.TriangleCount; ++i) {
    Ms3dTriangle& t = model.Triangles[i];
    for (int c = 0; c < 3; ++c) {
      const int8_t boneId = model.Vertices[t.VertexIndices[c]].BoneId;
      if (!ValidJoint(model, boneId)) continue;
      // A normal is a direction, so only the rotation is undone.
      t.Normals[c] = MatrixInverseRotateVector(model.JointSetups[boneId].Absolute, t.Normals[c]);
    }
  }
}

}  // namespace

// Vertices, joint positions and translation keys share one unit and must be scaled together, or
// the mesh would come away from its joints. Rotations and normals do not depend on size and stay
// as they are.
void ScaleModel(Ms3dModel& model, float factor) {
  for (uint32_t i = 0; i < model.VertexCount; ++i) {
    model.Vertices[i].Position = Scaled(model.Vertices[i].Position, factor);
  }
  for (uint32_t j = 0; j < model.JointCount; ++j) {
    Ms3dJoint& joint = model.Joints[j];
    joint.Position = Scaled(joint.Position, factor);
    for (uint32_t k = 0; k < joint.TranslationKeyCount; ++k) {
      joint.TranslationKeys[k].Value = Scaled(joint.TranslationKeys[k].Value, factor);
    }
  }
}

bool PrepareJoints(Ms3dModel& model) {
  // A model without joints is valid: it gets no setups and its mesh stays in model space. False is
  // returned only for a failed allocation, before any vertex has moved.
  if (model.JointCount == 0) return true;
  if (!BuildJointSetups(model)) return false;
  ComputeRestMatrices(model);
  MoveMeshToJointSpace(model);
  return true;
}
