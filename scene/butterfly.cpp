#include "scene/butterfly.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "formats/ms3d.h"
#include "formats/owned_array.h"
#include "scene/skeleton.h"

namespace {

constexpr uint32_t MaxVertices = 0xFFFF;  // VertexCount is 16 bits

bool SameVertex(const MeshVertex& m, Vec3 position, Vec3 normal, float u, float v, int8_t joint) {
  return m.Position.x == position.x && m.Position.y == position.y && m.Position.z == position.z &&
         m.Normal.x == normal.x && m.Normal.y == normal.y && m.Normal.z == normal.z && m.U == u &&
         m.V == v && m.Joint == joint;
}

// Doubles the vertex array, so welding costs one copy per doubling instead of
// one per vertex.
bool GrowVertices(Butterfly& b) {
  const uint32_t capacity = std::min<uint32_t>(MaxVertices, std::max<uint32_t>(64, b.VertexCapacity * 2));
  auto grown = NewArray<MeshVertex>(capacity);
  if (!grown) return false;
  std::copy(b.Vertices.get(), b.Vertices.get() + b.VertexCount, grown.get());
  b.Vertices = std::move(grown);
  b.VertexCapacity = capacity;
  return true;
}

bool AppendVertex(Butterfly& b, Vec3 position, Vec3 normal, float u, float v, int8_t joint,
                  uint16_t* index) {
  if (b.VertexCount == MaxVertices) return false;
  if (b.VertexCount == b.VertexCapacity && !GrowVertices(b)) return false;
  MeshVertex& m = b.Vertices[b.VertexCount];
  m.Position = position;
  m.Normal = normal;
  m.U = u;
  m.V = v;
  m.Joint = joint;
  *index = b.VertexCount++;
  return true;
}

// A hash index over the welded vertices, so that building a template costs
// one probe per corner instead of a search through every vertex so far. It
// finds exactly what the linear search finds: stored vertices are never
// equal to one another, so at most one of them matches a corner, and values
// that compare equal hash alike (both zeros hash as +0; NaN never matches).
class WeldIndex {
 public:
  bool Reserve(uint32_t corners) {
    uint32_t size = 64;
    while (size < 2 * std::min<uint32_t>(corners, MaxVertices)) size *= 2;
    slots_ = NewArray<int32_t>(size);
    if (!slots_) return false;
    std::fill(slots_.get(), slots_.get() + size, -1);
    mask_ = size - 1;
    return true;
  }

  bool Add(Butterfly& b, Vec3 position, Vec3 normal, float u, float v, int8_t joint,
           uint16_t* index) {
    const float key[8] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
    uint32_t slot = Hash(key, joint) & mask_;
    for (; slots_[slot] >= 0; slot = (slot + 1) & mask_) {
      if (SameVertex(b.Vertices[slots_[slot]], position, normal, u, v, joint)) {
        *index = static_cast<uint16_t>(slots_[slot]);
        return true;
      }
    }
    if (!AppendVertex(b, position, normal, u, v, joint, index)) return false;
    slots_[slot] = *index;
    return true;
  }

 private:
  static uint32_t Hash(const float* key, int8_t joint) {
    uint32_t h = 2166136261u ^ static_cast<uint8_t>(joint);
    for (int k = 0; k < 8; ++k) {
      uint32_t bits = 0;
      if (key[k] != 0.0f) std::memcpy(&bits, &key[k], sizeof bits);
      h = (h ^ bits) * 16777619u;
      h ^= h >> 15;
    }
    return h;
  }

  std::unique_ptr<int32_t[]> slots_;
  uint32_t mask_ = 0;
};

bool MakePoses(Butterfly& b, const Skeleton& skeleton) {
  b.Skeleton = &skeleton;
  b.Poses = NewArray<JointPose>(skeleton.JointCount);
  if (!b.Poses) return false;
  for (int32_t j = 0; j < skeleton.JointCount; ++j) b.Poses[j].Parent = skeleton.Joints[j].Parent;
  return true;
}

// Appends the corners of one model group's triangles to the index array.
bool AddGroupCorners(Butterfly& b, WeldIndex& weld, const Ms3dModel& model, const Ms3dGroup& group,
                     int32_t& n) {
  for (uint32_t k = 0; k < group.TriangleCount; ++k) {
    const Ms3dTriangle& t = model.Triangles[group.TriangleIndices[k]];
    for (int c = 0; c < 3; ++c) {
      const Ms3dVertex& w = model.Vertices[t.VertexIndices[c]];
      const float v = static_cast<float>(1.0 - t.T[c]);
      if (!weld.Add(b, w.Position, t.Normals[c], t.S[c], v, w.BoneId, &b.Indices[n])) {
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
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    if (SameVertex(b.Vertices[i], position, normal, u, v, joint)) {
      *index = static_cast<uint16_t>(i);
      return true;
    }
  }
  return AppendVertex(b, position, normal, u, v, joint, index);
}

TemplateStatus BuildTemplate(Butterfly& b, const Skeleton& skeleton, const Ms3dModel& model,
                             uint32_t texture) {
  if (!MakePoses(b, skeleton)) return TemplateStatus::NoMemoryForRecords;
  b.Position = Vec3{};
  b.Heading = Vec3{};
  b.Angles = Vec3{};
  b.Orientation = Matrix4{};
  b.GroupCount = model.GroupCount;
  b.MaterialCount = model.MaterialCount;
  b.Materials = NewArray<MeshMaterial>(b.MaterialCount);
  if (b.Materials) b.Groups = NewArray<MeshGroup>(b.GroupCount);
  if (!b.Materials || !b.Groups) return TemplateStatus::NoMemoryForRecords;
  for (uint32_t i = 0; i < b.MaterialCount; ++i) {
    b.Materials[i].Mode = model.Materials[i].Mode;
    b.Materials[i].Texture = texture;
  }
  // The model check has kept the sum within 16 bits.
  uint32_t triangles = 0;
  for (uint32_t g = 0; g < model.GroupCount; ++g) triangles += model.Groups[g].TriangleCount;
  b.TriangleCount = static_cast<uint16_t>(triangles);
  b.Indices = NewArray<uint16_t>(3u * triangles);
  if (!b.Indices) return TemplateStatus::NoMemoryForMesh;
  b.Vertices.reset();
  b.VertexCount = 0;
  b.VertexCapacity = 0;
  WeldIndex weld;
  if (!weld.Reserve(3u * triangles)) return TemplateStatus::NoMemoryForMesh;
  int32_t n = 0;
  for (uint32_t g = 0; g < model.GroupCount; ++g) {
    const Ms3dGroup& group = model.Groups[g];
    b.Groups[g].FirstIndex = n;
    b.Groups[g].Material = group.MaterialIndex;
    b.Groups[g].TriangleCount = group.TriangleCount;
    if (!AddGroupCorners(b, weld, model, group, n)) {
      // A full array means the model has more distinct corners than a 16-bit
      // mesh can index; anything else is a failed allocation.
      return b.VertexCount == MaxVertices ? TemplateStatus::TooManyVertices
                                          : TemplateStatus::NoMemoryForMesh;
    }
  }
  return TemplateStatus::Ok;
}

bool InitTemplate(Butterfly& b, const Skeleton& skeleton, const Ms3dModel& model,
                  uint32_t texture) {
  switch (BuildTemplate(b, skeleton, model, texture)) {
    case TemplateStatus::Ok: return true;
    case TemplateStatus::NoMemoryForRecords: ShowFatalError("Unable to allocate memory!"); break;
    case TemplateStatus::TooManyVertices: ShowFatalError("Not a valid MS3D file!"); break;
    case TemplateStatus::NoMemoryForMesh: break;
  }
  return false;
}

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
  b.LooseReach = -1.0f;
  b.ReachMeasured = false;
}
