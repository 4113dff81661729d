/*
 * Scales a model and rewrites its mesh in the coordinates of its joints. ScaleModel has to come
 * before PrepareJoints, which copies the joint positions into the setups and derives the rest
 * matrices from them. PrepareJoints links each joint to its parent, computes the matrices in index
 * order, then uses them to move vertices and normals. It replaces the mesh in place, so a second
 * run on the same model would move it again.
 */
#include "formats/model_prep.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/owned_array.h"
#include "math/quat.h"

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

Vec3 Scaled(Vec3 v, float factor) {
  return Vec3{static_cast<float>(static_cast<double>(v.x) * factor),
              static_cast<float>(static_cast<double>(v.y) * factor),
              static_cast<float>(static_cast<double>(v.z) * factor)};
}

Vec3 Degrees(Vec3 radians) {
  return Vec3{static_cast<float>(radians.x * DegreesPerRadian),
              static_cast<float>(radians.y * DegreesPerRadian),
              static_cast<float>(radians.z * DegreesPerRadian)};
}

constexpr std::size_t NameSize = sizeof Ms3dJoint::Name;

// A name may fill its whole field without a terminator, so the comparison is bounded by the field
// size.
int CompareNames(const char* a, const char* b) { return std::strncmp(a, b, NameSize); }

// Joint indices ordered by name, equal names by index, so that a binary
// search finds the first joint of a name: the lookup of every parent stays
// fast for a model of many thousand joints.
std::unique_ptr<uint16_t[]> JointsByName(const Ms3dModel& model) {
  auto order = NewArray<uint16_t>(model.JointCount);
  if (!order) return order;
  for (uint32_t j = 0; j < model.JointCount; ++j) order[j] = static_cast<uint16_t>(j);
  std::sort(order.get(), order.get() + model.JointCount, [&](uint16_t a, uint16_t b) {
    const int byName = CompareNames(model.Joints[a].Name, model.Joints[b].Name);
    return byName != 0 ? byName < 0 : a < b;
  });
  return order;
}

// The first joint whose name equals the parent name; -1 when it is empty or
// names no joint.
int32_t FindParent(const Ms3dModel& model, const uint16_t* byName, const char* parentName) {
  if (parentName[0] == '\0') return -1;
  const uint16_t* end = byName + model.JointCount;
  // For joints "arm", "leg", "arm" the sorted order is 0, 2, 1, and a search for "arm" lands on
  // joint 0, not on its duplicate 2.
  const uint16_t* first = std::lower_bound(byName, end, parentName,
                                           [&](uint16_t joint, const char* name) {
                                             return CompareNames(model.Joints[joint].Name, name) < 0;
                                           });
  // The search yields the first name not less than the wanted one, which may be a greater name or
  // the end, so equality is tested separately.
  if (first == end || CompareNames(model.Joints[*first].Name, parentName) != 0) return -1;
  return *first;
}

bool BuildJointSetups(Ms3dModel& model) {
  model.JointSetups = NewArray<JointSetup>(model.JointCount);
  const std::unique_ptr<uint16_t[]> byName = JointsByName(model);
  if (!model.JointSetups || !byName) {
    model.JointSetups.reset();
    return false;
  }
  for (int32_t j = 0; j < model.JointCount; ++j) {
    JointSetup& setup = model.JointSetups[j];
    setup.Rotation = Degrees(model.Joints[j].Rotation);
    setup.Position = model.Joints[j].Position;
    setup.ParentIndex = FindParent(model, byName.get(), model.Joints[j].ParentName);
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
    // Set after the assignment above, which replaces the whole matrix and would discard a
    // translation set earlier.
    MatrixSetTranslation(setup.Relative, setup.Position.x, setup.Position.y, setup.Position.z);
    if (setup.ParentIndex == -1) {
      setup.Absolute = setup.Relative;
    } else {
      // Reads the parent's finished matrix, which is why the loop runs upwards. Without rotations,
      // a root at x = 10 and a child at x = 5 give the child an absolute x of 15.
      setup.Absolute = MatrixMultiply(model.JointSetups[setup.ParentIndex].Absolute, setup.Relative);
    }
  }
}

// Bone ids are signed bytes, so a vertex can reach joints 0 to 127 at most; negative ids and ids
// past the last joint mean no joint.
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
    // Undoes the rest transform in reverse: first the translation, then the rotation. With an
    // unrotated joint at x = 10, a vertex at x = 12 ends at x = 2.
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

void ScaleModel(Ms3dModel& model, float factor) {
  for (uint32_t i = 0; i < model.VertexCount; ++i) {
    model.Vertices[i].Position = Scaled(model.Vertices[i].Position, factor);
  }
  for (uint32_t j = 0; j < model.JointCount; ++j) {
    Ms3dJoint& joint = model.Joints[j];
    // Joint positions and translation keys take the same factor as the vertices; otherwise the
    // skeleton would no longer fit the mesh.
    joint.Position = Scaled(joint.Position, factor);
    for (uint32_t k = 0; k < joint.TranslationKeyCount; ++k) {
      joint.TranslationKeys[k].Value = Scaled(joint.TranslationKeys[k].Value, factor);
    }
  }
}

bool PrepareJoints(Ms3dModel& model) {
  if (model.JointCount == 0) return true;
  // Allocation happens before the mesh is touched, so a false return leaves vertices and normals
  // as they were.
  if (!BuildJointSetups(model)) return false;
  ComputeRestMatrices(model);
  MoveMeshToJointSpace(model);
  return true;
}
