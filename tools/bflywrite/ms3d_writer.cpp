#include "bflywrite/ms3d_writer.h"

#include "bflywrite/byte_writer.h"

using namespace bflywrite;

namespace {

constexpr size_t kMaxCount = 65535;
constexpr size_t kJointFixedSize = 1 + 32 + 32 + 12 + 12 + 2 + 2;
constexpr size_t kKeyframeSize = 16;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool FitsField(const std::string& s, size_t field) {
  return s.size() < field && s.find('\0') == std::string::npos;
}

void PutVec3(std::vector<uint8_t>* out, const Vec3& v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}

bool CheckModel(const Ms3dWriteModel& m, std::string* error) {
  if (m.Vertices.size() > kMaxCount || m.Triangles.size() > kMaxCount ||
      m.Groups.size() > kMaxCount || m.Materials.size() > kMaxCount ||
      m.Joints.size() > kMaxCount) {
    return Fail(error, "a section holds more than 65535 records");
  }
  for (const Ms3dWriteGroup& g : m.Groups) {
    if (g.TriangleIndices.size() > kMaxCount) return Fail(error, "group " + g.Name + " too large");
    if (!FitsField(g.Name, kMs3dNameField)) return Fail(error, "group name too long: " + g.Name);
  }
  for (const Ms3dWriteMaterial& mat : m.Materials) {
    if (!FitsField(mat.Name, kMs3dNameField)) return Fail(error, "material name too long");
    if (!FitsField(mat.TextureFile, kMs3dFileField) || !FitsField(mat.AlphaMapFile, kMs3dFileField)) {
      return Fail(error, "material file name too long");
    }
  }
  for (const Ms3dWriteJoint& j : m.Joints) {
    if (!FitsField(j.Name, kMs3dNameField) || !FitsField(j.ParentName, kMs3dNameField)) {
      return Fail(error, "joint name too long: " + j.Name);
    }
    if (j.RotationKeys.size() > kMaxCount || j.TranslationKeys.size() > kMaxCount) {
      return Fail(error, "joint " + j.Name + " has more than 65535 keys");
    }
  }
  return true;
}

void PutKeys(std::vector<uint8_t>* out, const std::vector<Ms3dWriteKeyframe>& keys) {
  for (const Ms3dWriteKeyframe& k : keys) {
    PutF32(out, k.Time);
    PutVec3(out, k.Value);
  }
}

void PutMaterial(std::vector<uint8_t>* out, const Ms3dWriteMaterial& mat) {
  PutFixedString(out, mat.Name, kMs3dNameField);
  for (const auto* colour : {&mat.Ambient, &mat.Diffuse, &mat.Specular, &mat.Emissive}) {
    for (float c : *colour) PutF32(out, c);
  }
  PutF32(out, mat.Shininess);
  PutF32(out, mat.Transparency);
  PutU8(out, mat.Mode);
  PutFixedString(out, mat.TextureFile, kMs3dFileField);
  PutFixedString(out, mat.AlphaMapFile, kMs3dFileField);
}

}  // namespace

size_t Ms3dEncodedSize(const Ms3dWriteModel& m) {
  size_t size = kMs3dHeaderSize + 5 * 2 + kMs3dAnimationHeaderSize;
  size += m.Vertices.size() * kMs3dVertexSize;
  size += m.Triangles.size() * kMs3dTriangleSize;
  for (const Ms3dWriteGroup& g : m.Groups) size += 1 + 32 + 2 + 2 * g.TriangleIndices.size() + 1;
  size += m.Materials.size() * kMs3dMaterialSize;
  for (const Ms3dWriteJoint& j : m.Joints) {
    size += kJointFixedSize + kKeyframeSize * (j.RotationKeys.size() + j.TranslationKeys.size());
  }
  return size;
}

bool EncodeMs3d(const Ms3dWriteModel& m, int32_t version, std::vector<uint8_t>* out,
                std::string* error) {
  if (version != 3 && version != 4) return Fail(error, "MilkShape 3D version must be 3 or 4");
  if (!CheckModel(m, error)) return false;
  out->clear();
  out->reserve(Ms3dEncodedSize(m));

  PutBytes(out, "MS3D000000", 10);
  PutI32(out, version);

  PutU16(out, static_cast<uint16_t>(m.Vertices.size()));
  for (const Ms3dWriteVertex& v : m.Vertices) {
    PutU8(out, v.Flags);
    PutVec3(out, v.Position);
    PutU8(out, static_cast<uint8_t>(v.BoneId));
    PutU8(out, v.ReferenceCount);
  }

  PutU16(out, static_cast<uint16_t>(m.Triangles.size()));
  for (const Ms3dWriteTriangle& t : m.Triangles) {
    PutU16(out, t.Flags);
    for (uint16_t i : t.VertexIndices) PutU16(out, i);
    for (const Vec3& n : t.Normals) PutVec3(out, n);
    for (float s : t.S) PutF32(out, s);
    for (float tt : t.T) PutF32(out, tt);
    PutU8(out, t.SmoothingGroup);
    PutU8(out, t.GroupIndex);
  }

  PutU16(out, static_cast<uint16_t>(m.Groups.size()));
  for (const Ms3dWriteGroup& g : m.Groups) {
    PutU8(out, g.Flags);
    PutFixedString(out, g.Name, kMs3dNameField);
    PutU16(out, static_cast<uint16_t>(g.TriangleIndices.size()));
    for (uint16_t i : g.TriangleIndices) PutU16(out, i);
    PutU8(out, static_cast<uint8_t>(g.MaterialIndex));
  }

  PutU16(out, static_cast<uint16_t>(m.Materials.size()));
  for (const Ms3dWriteMaterial& mat : m.Materials) PutMaterial(out, mat);

  PutF32(out, m.AnimationFps);
  PutF32(out, m.CurrentTime);
  PutI32(out, m.TotalFrames);

  PutU16(out, static_cast<uint16_t>(m.Joints.size()));
  for (const Ms3dWriteJoint& j : m.Joints) {
    PutU8(out, j.Flags);
    PutFixedString(out, j.Name, kMs3dNameField);
    PutFixedString(out, j.ParentName, kMs3dNameField);
    PutVec3(out, j.Rotation);
    PutVec3(out, j.Position);
    PutU16(out, static_cast<uint16_t>(j.RotationKeys.size()));
    PutU16(out, static_cast<uint16_t>(j.TranslationKeys.size()));
    PutKeys(out, j.RotationKeys);
    PutKeys(out, j.TranslationKeys);
  }
  return true;
}
