/*
 * Turns a prepared model into a butterfly's drawable mesh: joint poses, materials, groups, and
 * indexed vertices in which equal corners are stored once. InitTemplate allocates the arrays and
 * walks the groups in order; each triangle corner goes through AddUniqueVertex, which finds an
 * equal vertex or appends one and reports its index. A counter shared by all groups places their
 * indices one after another. When InitTemplate returns false the butterfly may be partly filled,
 * and ReleaseArrays brings it back to empty.
 */
#include "butterflies/butterfly.h"

#include <algorithm>

#include "bfly/ms3d.h"
#include "bfly/owned_array.h"
#include "butterflies/skeleton.h"
#include "module/fatal.h"

namespace {

constexpr uint32_t MaxVertices = 0xFFFF;  // VertexCount is 16 bits

// Compares exactly, without a tolerance. The joint counts too: two corners at the same place on
// different joints part as soon as one joint moves.
bool SameVertex(const MeshVertex& m, Vec3 position, Vec3 normal, float u, float v, int8_t joint) {
  return m.Position.x == position.x && m.Position.y == position.y && m.Position.z == position.z &&
         m.Normal.x == normal.x && m.Normal.y == normal.y && m.Normal.z == normal.z && m.U == u &&
         m.V == v && m.Joint == joint;
}

// Doubles the vertex array, so welding costs one copy per doubling instead of
// one per vertex.
bool GrowVertices(Butterfly& b) {
  // The capacity goes 64, 128 and so on to 32768; the next doubling would be 65536 and is cut to
  // 65535.
  const uint32_t capacity = std::min<uint32_t>(MaxVertices, std::max<uint32_t>(64, b.VertexCapacity * 2));
  auto grown = NewArray<MeshVertex>(capacity);
  if (!grown) return false;
  // The copy has to precede the assignment, which frees the old array. If the allocation fails,
  // the old array and its count stay valid.
  std::copy(b.Vertices.get(), b.Vertices.get() + b.VertexCount, grown.get());
  b.Vertices = std::move(grown);
  b.VertexCapacity = capacity;
  return true;
}

bool MakePoses(Butterfly& b, const Skeleton& skeleton) {
  // Only the address is kept, so the skeleton must outlive the butterfly.
  b.Skeleton = &skeleton;
  b.Poses = NewArray<JointPose>(skeleton.JointCount);
  if (!b.Poses) return false;
  // ComputeJointMatrices reads the parent from the pose, not from the skeleton.
  for (int32_t j = 0; j < skeleton.JointCount; ++j) b.Poses[j].Parent = skeleton.Joints[j].Parent;
  return true;
}

// Appends the corners of one model group's triangles to the index array.
bool AddGroupCorners(Butterfly& b, const Ms3dModel& model, const Ms3dGroup& group, int32_t& n) {
  for (uint32_t k = 0; k < group.TriangleCount; ++k) {
    const Ms3dTriangle& t = model.Triangles[group.TriangleIndices[k]];
    for (int c = 0; c < 3; ++c) {
      const Ms3dVertex& w = model.Vertices[t.VertexIndices[c]];
      // Flips the vertical texture coordinate: 0.25 becomes 0.75.
      const float v = static_cast<float>(1.0 - t.T[c]);
      // Normals and texture coordinates belong to the corner and not to the model's vertex, so one
      // model vertex can turn into several mesh vertices.
      if (!AddUniqueVertex(b, w.Position, t.Normals[c], t.S[c], v, w.BoneId, &b.Indices[n])) {
        return false;
      }
      ++n;
    }
  }
  return true;
}

}  // namespace

bool AddUniqueVertex(Butterfly& b, Vec3 position, Vec3 normal, float u, float v, int8_t joint,
                     uint16_t* index) {
  // A linear search over all vertices so far, so the cost grows with corners times distinct
  // vertices; it is paid when the template is built.
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    if (SameVertex(b.Vertices[i], position, normal, u, v, joint)) {
      *index = static_cast<uint16_t>(i);
      return true;
    }
  }
  // Has to come before the growth: at 65535 the array cannot get larger, and one more vertex would
  // wrap the 16-bit count to 0.
  if (b.VertexCount == MaxVertices) return false;
  if (b.VertexCount == b.VertexCapacity && !GrowVertices(b)) return false;
  // Taken only after the growth, which may have replaced the array.
  MeshVertex& m = b.Vertices[b.VertexCount];
  m.Position = position;
  m.Normal = normal;
  m.U = u;
  m.V = v;
  m.Joint = joint;
  *index = b.VertexCount++;
  return true;
}

bool InitTemplate(Butterfly& b, const Skeleton& skeleton, const Ms3dModel& model,
                  uint32_t texture) {
  if (!MakePoses(b, skeleton)) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  b.Position = Vec3{};
  b.Heading = Vec3{};
  b.Angles = Vec3{};
  b.Orientation = Matrix4{};
  b.GroupCount = model.GroupCount;
  b.MaterialCount = model.MaterialCount;
  b.Materials = NewArray<MeshMaterial>(b.MaterialCount);
  if (b.Materials) b.Groups = NewArray<MeshGroup>(b.GroupCount);
  if (!b.Materials || !b.Groups) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  for (uint32_t i = 0; i < b.MaterialCount; ++i) {
    // Materials differ here only in their mode; all of them share the one texture.
    b.Materials[i].Mode = model.Materials[i].Mode;
    b.Materials[i].Texture = texture;
  }
  // The model check has kept the sum within 16 bits.
  uint32_t triangles = 0;
  for (uint32_t g = 0; g < model.GroupCount; ++g) triangles += model.Groups[g].TriangleCount;
  b.TriangleCount = static_cast<uint16_t>(triangles);
  // One index per corner, so 10 triangles take 30 entries.
  b.Indices = NewArray<uint16_t>(3u * triangles);
  if (!b.Indices) return false;
  // With count and capacity at 0, the first corner makes GrowVertices allocate afresh.
  b.Vertices.reset();
  b.VertexCount = 0;
  b.VertexCapacity = 0;
  int32_t n = 0;
  for (uint32_t g = 0; g < model.GroupCount; ++g) {
    const Ms3dGroup& group = model.Groups[g];
    // Read before the group's corners are added: if group 0 has 10 triangles, group 1 starts at
    // index 30.
    b.Groups[g].FirstIndex = n;
    b.Groups[g].Material = group.MaterialIndex;
    b.Groups[g].TriangleCount = group.TriangleCount;
    if (!AddGroupCorners(b, model, group, n)) {
      // A full array means the model has more distinct corners than a 16-bit
      // mesh can index; anything else is a failed allocation.
      if (b.VertexCount == MaxVertices) ShowFatalError("Not a valid MS3D file!");
      return false;
    }
  }
  return true;
}

// Each count is cleared together with its array, so loops bounded by the counts do nothing
// afterwards. The Skeleton pointer stays set; skinning also checks Poses and then sees no joints.
// Calling this twice does no harm.
void ReleaseArrays(Butterfly& b) {
  b.Poses.reset();
  b.Materials.reset();
  b.MaterialCount = 0;
  b.Groups.reset();
  b.GroupCount = 0;
  b.Indices.reset();
  b.TriangleCount = 0;
  b.Vertices.reset();
  b.VertexCount = 0;
  b.VertexCapacity = 0;
}
