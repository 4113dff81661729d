/*
 * Serialises a model into MilkShape 3D bytes, section by section: vertices, triangles, groups,
 * materials, animation settings and joints. EncodeMs3d checks the version and the whole model
 * before it touches the output, so a refused model leaves the caller's vector as it was. After
 * that nothing is tested again, and the narrowing casts of the counts rely on that check. The
 * format has no section offsets, so a reader finds each part only by the order and size of what
 * precedes it.
 */
#include "tools/bflywrite/ms3d_writer.h"

#include "tools/bflywrite/byte_writer.h"

using namespace bflywrite;

namespace {

// Returns false so that a check can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The strict comparison leaves room for the terminating zero. A zero inside the text would make a
// reader end the name early, so it is refused too.
bool FitsField(const std::string& s, size_t field) {
  return s.size() < field && s.find('\0') == std::string::npos;
}

void PutVec3(std::vector<uint8_t>* out, const Vec3& v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}

// Every count is stored in 16 bits, so a larger one would be cut: 65536 would be written as 0 and
// the records after it misread.
bool CheckModel(const Ms3dWriteModel& m, std::string* error) {
  if (m.Vertices.size() > Ms3dLargestCount || m.Triangles.size() > Ms3dLargestCount ||
      m.Groups.size() > Ms3dLargestCount || m.Materials.size() > Ms3dLargestCount ||
      m.Joints.size() > Ms3dLargestCount) {
    return Fail(error, "a section holds more than 65535 records");
  }
  for (const Ms3dWriteGroup& g : m.Groups) {
    if (g.TriangleIndices.size() > Ms3dLargestCount) return Fail(error, "group " + g.Name + " too large");
    if (!FitsField(g.Name, Ms3dNameSize)) return Fail(error, "group name too long: " + g.Name);
  }
  for (const Ms3dWriteMaterial& mat : m.Materials) {
    if (!FitsField(mat.Name, Ms3dNameSize)) return Fail(error, "material name too long");
    if (!FitsField(mat.TextureFile, Ms3dFileNameSize) || !FitsField(mat.AlphaMapFile, Ms3dFileNameSize)) {
      return Fail(error, "material file name too long");
    }
  }
  for (const Ms3dWriteJoint& j : m.Joints) {
    if (!FitsField(j.Name, Ms3dNameSize) || !FitsField(j.ParentName, Ms3dNameSize)) {
      return Fail(error, "joint name too long: " + j.Name);
    }
    if (j.RotationKeys.size() > Ms3dLargestCount || j.TranslationKeys.size() > Ms3dLargestCount) {
      return Fail(error, "joint " + j.Name + " has more than 65535 keys");
    }
  }
  return true;
}

// Writes no count of its own; the caller has to have written it beforehand.
void PutKeys(std::vector<uint8_t>* out, const std::vector<Ms3dWriteKeyframe>& keys) {
  for (const Ms3dWriteKeyframe& k : keys) {
    PutF32(out, k.Time);
    PutVec3(out, k.Value);
  }
}

void PutMaterial(std::vector<uint8_t>* out, const Ms3dWriteMaterial& mat) {
  PutFixedString(out, mat.Name, Ms3dNameSize);
  // The list holds pointers, so the arrays are not copied; its order is the order in the file.
  for (const auto* colour : {&mat.Ambient, &mat.Diffuse, &mat.Specular, &mat.Emissive}) {
    for (float c : *colour) PutF32(out, c);
  }
  PutF32(out, mat.Shininess);
  PutF32(out, mat.Transparency);
  PutU8(out, mat.Mode);
  PutFixedString(out, mat.TextureFile, Ms3dFileNameSize);
  PutFixedString(out, mat.AlphaMapFile, Ms3dFileNameSize);
}

}  // namespace

size_t Ms3dEncodedSize(const Ms3dWriteModel& m) {
  // The five counts belong to vertices, triangles, groups, materials and joints. Any change to
  // what EncodeMs3d writes has to be matched here.
  size_t size = Ms3dHeaderSize + 5 * Ms3dCountSize + Ms3dAnimationHeaderSize;
  size += m.Vertices.size() * Ms3dVertexSize;
  size += m.Triangles.size() * Ms3dTriangleSize;
  // A group's size varies with its list, at 2 bytes per index: 10 triangles add 20 bytes to the
  // minimum.
  for (const Ms3dWriteGroup& g : m.Groups) size += Ms3dGroupMinimumSize + 2 * g.TriangleIndices.size();
  size += m.Materials.size() * Ms3dMaterialSize;
  for (const Ms3dWriteJoint& j : m.Joints) {
    size += Ms3dJointSize + Ms3dKeyframeSize * (j.RotationKeys.size() + j.TranslationKeys.size());
  }
  return size;
}

bool EncodeMs3d(const Ms3dWriteModel& m, int32_t version, std::vector<uint8_t>* out,
                std::string* error) {
  if (version < Ms3dOldestVersion || version > Ms3dNewestVersion) return Fail(error, "MilkShape 3D version must be 3 or 4");
  if (!CheckModel(m, error)) return false;
  out->clear();
  // Reserving the full size up front avoids reallocations while appending; the size does not
  // affect the bytes written.
  out->reserve(Ms3dEncodedSize(m));

  PutBytes(out, Ms3dId, Ms3dIdSize);
  PutI32(out, version);

  PutU16(out, static_cast<uint16_t>(m.Vertices.size()));
  for (const Ms3dWriteVertex& v : m.Vertices) {
    PutU8(out, v.Flags);
    PutVec3(out, v.Position);
    // The signed bone number keeps its bits, so -1, the default, is stored as 255.
    PutU8(out, static_cast<uint8_t>(v.BoneId));
    PutU8(out, v.ReferenceCount);
  }

  PutU16(out, static_cast<uint16_t>(m.Triangles.size()));
  for (const Ms3dWriteTriangle& t : m.Triangles) {
    PutU16(out, t.Flags);
    for (uint16_t i : t.VertexIndices) PutU16(out, i);
    for (const Vec3& n : t.Normals) PutVec3(out, n);
    // All three S values come before the three T values; they are not stored as pairs per corner.
    for (float s : t.S) PutF32(out, s);
    for (float tt : t.T) PutF32(out, tt);
    PutU8(out, t.SmoothingGroup);
    PutU8(out, t.GroupIndex);
  }

  PutU16(out, static_cast<uint16_t>(m.Groups.size()));
  for (const Ms3dWriteGroup& g : m.Groups) {
    PutU8(out, g.Flags);
    PutFixedString(out, g.Name, Ms3dNameSize);
    PutU16(out, static_cast<uint16_t>(g.TriangleIndices.size()));
    for (uint16_t i : g.TriangleIndices) PutU16(out, i);
    // Stored like the bone number: -1 becomes 255.
    PutU8(out, static_cast<uint8_t>(g.MaterialIndex));
  }

  PutU16(out, static_cast<uint16_t>(m.Materials.size()));
  for (const Ms3dWriteMaterial& mat : m.Materials) PutMaterial(out, mat);

  // These three values sit between the materials and the joint count, and are written even for a
  // model without joints.
  PutF32(out, m.AnimationFps);
  PutF32(out, m.CurrentTime);
  PutI32(out, m.TotalFrames);

  PutU16(out, static_cast<uint16_t>(m.Joints.size()));
  for (const Ms3dWriteJoint& j : m.Joints) {
    PutU8(out, j.Flags);
    PutFixedString(out, j.Name, Ms3dNameSize);
    // Joints are linked by the parent's name, not by an index; a root joint gets a field of zeros.
    PutFixedString(out, j.ParentName, Ms3dNameSize);
    PutVec3(out, j.Rotation);
    PutVec3(out, j.Position);
    // Both counts come before either list, so a reader knows where the rotation keys end and the
    // translation keys begin.
    PutU16(out, static_cast<uint16_t>(j.RotationKeys.size()));
    PutU16(out, static_cast<uint16_t>(j.TranslationKeys.size()));
    PutKeys(out, j.RotationKeys);
    PutKeys(out, j.TranslationKeys);
  }
  return true;
}
