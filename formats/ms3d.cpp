/*
 * Parses a MilkShape 3D model from the current position of an open container file. The section
 * readers share that position: each starts where the previous one stopped, so they must run in
 * file order. They check each count against the bytes left before allocating, then decode record
 * by record from a raw buffer. Once the sections are in, CheckMs3dModel tests the indices that
 * cross from one section to another. ParseMs3d empties the model on failure, and ReadMs3d reduces
 * the status to a boolean and a message.
 */
#include "formats/ms3d.h"

#include <cstring>

#include "base/fatal.h"
#include "formats/bfly_file.h"
#include "formats/little_endian.h"
#include "formats/owned_array.h"

namespace {

// Whether the rest of the file can hold count records of at least size bytes.
// A count the file cannot hold is a truncated model, found before anything is
// allocated for it.
bool Holds(const BflyFile& file, uint64_t count, uint32_t size) {
  // The 64-bit count keeps the product from wrapping. With 13 bytes left, six 2-byte indices fit
  // and seven do not. Remaining runs to the end of the container, not of this entry, so passing
  // this test does not prove that the records belong to the model.
  return count * size <= file.Remaining();
}

// Each section reader stops at the first short read, so no count or value
// that was never read is used.
Ms3dStatus ReadVertices(Ms3dModel& model, BflyFile& file) {
  uint8_t count[Ms3dCountSize];
  if (!file.Read(count, sizeof count)) return Ms3dStatus::Truncated;
  model.VertexCount = LoadU16(count);
  if (!Holds(file, model.VertexCount, Ms3dVertexSize)) return Ms3dStatus::Truncated;
  model.Vertices = NewArray<Ms3dVertex>(model.VertexCount);
  if (!model.Vertices) return Ms3dStatus::OutOfMemory;
  for (uint32_t i = 0; i < model.VertexCount; ++i) {
    uint8_t raw[Ms3dVertexSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    Ms3dVertex& v = model.Vertices[i];
    v.Flags = raw[0];
    v.Position = LoadVec3(raw + Ms3dVertexPositionAt);
    // The byte is reinterpreted as signed, so a stored 255 becomes -1, the mark for no joint.
    v.BoneId = static_cast<int8_t>(raw[Ms3dVertexBoneAt]);
    v.ReferenceCount = raw[Ms3dVertexReferencesAt];
  }
  return Ms3dStatus::Ok;
}

Ms3dStatus ReadTriangles(Ms3dModel& model, BflyFile& file) {
  uint8_t count[Ms3dCountSize];
  if (!file.Read(count, sizeof count)) return Ms3dStatus::Truncated;
  model.TriangleCount = LoadU16(count);
  if (!Holds(file, model.TriangleCount, Ms3dTriangleSize)) return Ms3dStatus::Truncated;
  model.Triangles = NewArray<Ms3dTriangle>(model.TriangleCount);
  if (!model.Triangles) return Ms3dStatus::OutOfMemory;
  for (uint32_t i = 0; i < model.TriangleCount; ++i) {
    uint8_t raw[Ms3dTriangleSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    Ms3dTriangle& t = model.Triangles[i];
    t.Flags = LoadU16(raw);
    // The file keeps each attribute together for the three corners, not each corner's attributes
    // together. Corner 2 therefore takes its index 4 bytes, its normal 24 bytes and its S and T 8
    // bytes into their respective arrays.
    for (int c = 0; c < 3; ++c) {
      t.VertexIndices[c] = LoadU16(raw + Ms3dTriangleVerticesAt + 2 * c);
      t.Normals[c] = LoadVec3(raw + Ms3dTriangleNormalsAt + 12 * c);
      t.S[c] = LoadF32(raw + Ms3dTriangleSAt + 4 * c);
      t.T[c] = LoadF32(raw + Ms3dTriangleTAt + 4 * c);
    }
    t.SmoothingGroup = raw[Ms3dTriangleSmoothingAt];
    t.GroupIndex = raw[Ms3dTriangleGroupAt];
  }
  return Ms3dStatus::Ok;
}

Ms3dStatus ReadGroups(Ms3dModel& model, BflyFile& file) {
  uint8_t count[Ms3dCountSize];
  if (!file.Read(count, sizeof count)) return Ms3dStatus::Truncated;
  model.GroupCount = LoadU16(count);
  // Groups vary in length because their indices follow the head, so this tests only a lower bound;
  // each group's own index count is tested again below.
  if (!Holds(file, model.GroupCount, Ms3dGroupMinimumSize)) return Ms3dStatus::Truncated;
  model.Groups = NewArray<Ms3dGroup>(model.GroupCount);
  if (!model.Groups) return Ms3dStatus::OutOfMemory;
  for (uint32_t i = 0; i < model.GroupCount; ++i) {
    Ms3dGroup& g = model.Groups[i];
    uint8_t raw[Ms3dGroupHeadSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    g.Flags = raw[0];
    std::memcpy(g.Name, raw + Ms3dGroupNameAt, sizeof g.Name);
    g.TriangleCount = LoadU16(raw + Ms3dGroupCountAt);
    if (!Holds(file, g.TriangleCount, sizeof(uint16_t))) return Ms3dStatus::Truncated;
    g.TriangleIndices = NewArray<uint16_t>(g.TriangleCount);
    if (!g.TriangleIndices) return Ms3dStatus::OutOfMemory;
    for (uint32_t k = 0; k < g.TriangleCount; ++k) {
      uint8_t index[sizeof(uint16_t)];
      if (!file.Read(index, sizeof index)) return Ms3dStatus::Truncated;
      g.TriangleIndices[k] = LoadU16(index);
    }
    // The material byte sits behind the variable-length index list, so it cannot be read with the
    // head. Skipping it would shift every later read by one byte.
    uint8_t material;
    if (!file.Read(&material, 1)) return Ms3dStatus::Truncated;
    g.MaterialIndex = static_cast<int8_t>(material);
  }
  return Ms3dStatus::Ok;
}

void LoadColour(float* colour, const uint8_t* p) {
  for (int k = 0; k < 4; ++k) colour[k] = LoadF32(p + 4 * k);
}

Ms3dStatus ReadMaterials(Ms3dModel& model, BflyFile& file) {
  uint8_t count[Ms3dCountSize];
  if (!file.Read(count, sizeof count)) return Ms3dStatus::Truncated;
  model.MaterialCount = LoadU16(count);
  if (!Holds(file, model.MaterialCount, Ms3dMaterialSize)) return Ms3dStatus::Truncated;
  model.Materials = NewArray<Ms3dMaterial>(model.MaterialCount);
  if (!model.Materials) return Ms3dStatus::OutOfMemory;
  for (uint32_t i = 0; i < model.MaterialCount; ++i) {
    uint8_t raw[Ms3dMaterialSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    Ms3dMaterial& m = model.Materials[i];
    std::memcpy(m.Name, raw, sizeof m.Name);
    LoadColour(m.Ambient, raw + Ms3dMaterialAmbientAt);
    LoadColour(m.Diffuse, raw + Ms3dMaterialDiffuseAt);
    LoadColour(m.Specular, raw + Ms3dMaterialSpecularAt);
    LoadColour(m.Emissive, raw + Ms3dMaterialEmissiveAt);
    m.Shininess = LoadF32(raw + Ms3dMaterialShininessAt);
    m.Transparency = LoadF32(raw + Ms3dMaterialTransparencyAt);
    m.Mode = raw[Ms3dMaterialModeAt];
    std::memcpy(m.TextureFile, raw + Ms3dMaterialTextureAt, sizeof m.TextureFile);
    std::memcpy(m.AlphaMapFile, raw + Ms3dMaterialAlphaMapAt, sizeof m.AlphaMapFile);
  }
  return Ms3dStatus::Ok;
}

Ms3dStatus ReadAnimationHeader(Ms3dModel& model, BflyFile& file) {
  uint8_t raw[Ms3dAnimationHeaderSize];
  if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
  model.AnimationFps = LoadF32(raw);
  model.TotalFrames = static_cast<int32_t>(LoadU32(raw + Ms3dAnimationFramesAt));
  return Ms3dStatus::Ok;
}

// Serves both key lists of a joint. The array is stored in the joint before it is filled, so the
// model owns it and frees it even if a later read fails.
Ms3dStatus ReadKeys(std::unique_ptr<Ms3dKeyframe[]>& keys, uint16_t count, BflyFile& file) {
  if (!Holds(file, count, Ms3dKeyframeSize)) return Ms3dStatus::Truncated;
  keys = NewArray<Ms3dKeyframe>(count);
  if (!keys) return Ms3dStatus::OutOfMemory;
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t raw[Ms3dKeyframeSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    keys[k].Time = LoadF32(raw);
    keys[k].Value = LoadVec3(raw + Ms3dKeyframeValueAt);
  }
  return Ms3dStatus::Ok;
}

Ms3dStatus ReadJoints(Ms3dModel& model, BflyFile& file) {
  uint8_t count[Ms3dCountSize];
  if (!file.Read(count, sizeof count)) return Ms3dStatus::Truncated;
  model.JointCount = LoadU16(count);
  // Counts only the fixed part of each joint; ReadKeys checks the keys that follow it.
  if (!Holds(file, model.JointCount, Ms3dJointSize)) return Ms3dStatus::Truncated;
  model.Joints = NewArray<Ms3dJoint>(model.JointCount);
  if (!model.Joints) return Ms3dStatus::OutOfMemory;
  for (uint32_t i = 0; i < model.JointCount; ++i) {
    uint8_t raw[Ms3dJointSize];
    if (!file.Read(raw, sizeof raw)) return Ms3dStatus::Truncated;
    Ms3dJoint& j = model.Joints[i];
    j.Flags = raw[0];
    std::memcpy(j.Name, raw + Ms3dJointNameAt, sizeof j.Name);
    std::memcpy(j.ParentName, raw + Ms3dJointParentAt, sizeof j.ParentName);
    j.Rotation = LoadVec3(raw + Ms3dJointRotationAt);
    j.Position = LoadVec3(raw + Ms3dJointPositionAt);
    j.RotationKeyCount = LoadU16(raw + Ms3dJointRotationKeysAt);
    j.TranslationKeyCount = LoadU16(raw + Ms3dJointTranslationKeysAt);
    // The rotation keys precede the translation keys in the file, and the next joint record starts
    // right after both, so neither the order nor an empty list's call affects alignment only as
    // long as both counts are honoured.
    Ms3dStatus status = ReadKeys(j.RotationKeys, j.RotationKeyCount, file);
    if (status != Ms3dStatus::Ok) return status;
    status = ReadKeys(j.TranslationKeys, j.TranslationKeyCount, file);
    if (status != Ms3dStatus::Ok) return status;
  }
  return Ms3dStatus::Ok;
}

Ms3dStatus ReadSections(Ms3dModel& model, BflyFile& file) {
  uint8_t header[Ms3dHeaderSize];
  // A file too short for the header is reported as BadHeader, not Truncated, since nothing has yet
  // shown it to be a model.
  if (!file.Read(header, sizeof header)) return Ms3dStatus::BadHeader;
  int32_t version = static_cast<int32_t>(LoadU32(header + Ms3dIdSize));
  if (std::memcmp(header, Ms3dId, Ms3dIdSize) != 0 || version < Ms3dOldestVersion ||
      version > Ms3dNewestVersion) {
    return Ms3dStatus::BadHeader;
  }
  using Section = Ms3dStatus (*)(Ms3dModel&, BflyFile&);
  // This is the order of the sections in the file; swapping two entries would decode one section's
  // bytes as another's.
  const Section sections[] = {ReadVertices, ReadTriangles, ReadGroups, ReadMaterials,
                              ReadAnimationHeader, ReadJoints};
  for (Section section : sections) {
    Ms3dStatus status = section(model, file);
    if (status != Ms3dStatus::Ok) return status;
  }
  // Has to wait for all sections, because it compares indices with the final vertex and triangle
  // counts.
  return CheckMs3dModel(model);
}

}  // namespace

const char* Ms3dStatusText(Ms3dStatus status) {
  switch (status) {
    case Ms3dStatus::Ok: return "no error";
    case Ms3dStatus::BadHeader: return "not a MilkShape 3D model of version 3 or 4";
    case Ms3dStatus::Truncated: return "the model ends before all its records";
    case Ms3dStatus::BadIndex: return "the model names a vertex or triangle it lacks";
    case Ms3dStatus::TooLarge: return "the model's groups hold more than 65535 triangles";
    case Ms3dStatus::OutOfMemory: return "out of memory";
  }
  return "unknown error";
}

Ms3dStatus CheckMs3dModel(const Ms3dModel& model) {
  for (uint32_t i = 0; i < model.TriangleCount; ++i) {
    for (uint16_t index : model.Triangles[i].VertexIndices) {
      // With 8 vertices the indices 0 to 7 pass and 8 fails; without vertices, any triangle fails.
      // Later code such as PrepareJoints indexes the vertices without testing again.
      if (index >= model.VertexCount) return Ms3dStatus::BadIndex;
    }
  }
  // Groups may share triangles, so the sum can exceed TriangleCount. It cannot wrap in 32 bits:
  // 65535 groups of 65535 triangles make 4294836225. Two groups of 40000 make 80000, which 16 bits
  // would turn into 14464.
  uint32_t groupTriangles = 0;
  for (uint32_t i = 0; i < model.GroupCount; ++i) {
    const Ms3dGroup& g = model.Groups[i];
    for (uint32_t k = 0; k < g.TriangleCount; ++k) {
      if (g.TriangleIndices[k] >= model.TriangleCount) return Ms3dStatus::BadIndex;
    }
    groupTriangles += g.TriangleCount;
  }
  // The mesh counts triangles in 16 bits; a larger total would wrap and leave
  // the index array too short for the triangles written into it.
  if (groupTriangles > Ms3dLargestCount) return Ms3dStatus::TooLarge;
  return Ms3dStatus::Ok;
}

Ms3dStatus ParseMs3d(Ms3dModel& model, BflyFile& file) {
  ReleaseMs3d(model);
  Ms3dStatus status = ReadSections(model, file);
  // The readers store a count before its array exists, so a model abandoned halfway could claim
  // records it does not have. Emptying it restores matching counts and arrays.
  if (status != Ms3dStatus::Ok) ReleaseMs3d(model);
  return status;
}

bool ReadMs3d(Ms3dModel& model, BflyFile* file) {
  // A null file counts as a truncated model and so takes the path with the message.
  Ms3dStatus status = file ? ParseMs3d(model, *file) : Ms3dStatus::Truncated;
  if (status == Ms3dStatus::Ok) return true;
  if (status != Ms3dStatus::OutOfMemory) ShowFatalError("Not a valid MS3D file!");
  return false;
}

// Assigning a fresh model frees the old arrays through their owners, including the index lists
// inside groups and the keys inside joints.
void ReleaseMs3d(Ms3dModel& model) { model = Ms3dModel(); }
