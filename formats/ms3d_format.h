// The MilkShape 3D model's layout up to its joints (versions 3 and 4 agree on
// it), shared by its reader, its writer and the tests' fixtures. Numbers are
// little-endian; each section is a 16-bit count and its records, save the
// animation header. Offsets count from the start of a record.
#ifndef GOSSAMIRE_FORMATS_MS3D_FORMAT_H
#define GOSSAMIRE_FORMATS_MS3D_FORMAT_H

#include <cstdint>

// The header: the identifier, then the version as a 32-bit number.
constexpr char Ms3dId[] = "MS3D000000";
constexpr uint32_t Ms3dIdSize = 10;
constexpr uint32_t Ms3dHeaderSize = 14;
constexpr int32_t Ms3dOldestVersion = 3;
constexpr int32_t Ms3dNewestVersion = 4;

// A section's record count; no section holds more records.
constexpr uint32_t Ms3dCountSize = 2;
constexpr uint32_t Ms3dLargestCount = 65535;

// Zero-padded text fields: names, and a material's picture file names.
constexpr uint32_t Ms3dNameSize = 32;
constexpr uint32_t Ms3dFileNameSize = 128;

// Vertex: flags, position, bone id, reference count.
constexpr uint32_t Ms3dVertexSize = 15;
constexpr uint32_t Ms3dVertexPositionAt = 1;
constexpr uint32_t Ms3dVertexBoneAt = 13;
constexpr uint32_t Ms3dVertexReferencesAt = 14;

// Triangle: flags, 3 vertex indices, 3 normals, 3 s and 3 t coordinates,
// smoothing group, group index.
constexpr uint32_t Ms3dTriangleSize = 70;
constexpr uint32_t Ms3dTriangleVerticesAt = 2;
constexpr uint32_t Ms3dTriangleNormalsAt = 8;
constexpr uint32_t Ms3dTriangleSAt = 44;
constexpr uint32_t Ms3dTriangleTAt = 56;
constexpr uint32_t Ms3dTriangleSmoothingAt = 68;
constexpr uint32_t Ms3dTriangleGroupAt = 69;

// Group: flags, name, triangle count (the head), the count's 16-bit triangle
// indices, then the material index.
constexpr uint32_t Ms3dGroupHeadSize = 35;
constexpr uint32_t Ms3dGroupNameAt = 1;
constexpr uint32_t Ms3dGroupCountAt = 33;
constexpr uint32_t Ms3dGroupMinimumSize = 36;  // a group without triangles

// Material: name, ambient, diffuse, specular and emissive colours (4 floats
// each), shininess, transparency, mode, texture file, alpha map file.
constexpr uint32_t Ms3dMaterialSize = 361;
constexpr uint32_t Ms3dMaterialAmbientAt = 32;
constexpr uint32_t Ms3dMaterialDiffuseAt = 48;
constexpr uint32_t Ms3dMaterialSpecularAt = 64;
constexpr uint32_t Ms3dMaterialEmissiveAt = 80;
constexpr uint32_t Ms3dMaterialShininessAt = 96;
constexpr uint32_t Ms3dMaterialTransparencyAt = 100;
constexpr uint32_t Ms3dMaterialModeAt = 104;
constexpr uint32_t Ms3dMaterialTextureAt = 105;
constexpr uint32_t Ms3dMaterialAlphaMapAt = 233;

// Animation header: frames per second, the editor's current time (floats),
// total frames (32-bit).
constexpr uint32_t Ms3dAnimationHeaderSize = 12;
constexpr uint32_t Ms3dAnimationFramesAt = 8;

// Joint: flags, name, parent name, rotation, position, rotation and
// translation key counts; the keys follow the record.
constexpr uint32_t Ms3dJointSize = 93;
constexpr uint32_t Ms3dJointNameAt = 1;
constexpr uint32_t Ms3dJointParentAt = 33;
constexpr uint32_t Ms3dJointRotationAt = 65;
constexpr uint32_t Ms3dJointPositionAt = 77;
constexpr uint32_t Ms3dJointRotationKeysAt = 89;
constexpr uint32_t Ms3dJointTranslationKeysAt = 91;

// Keyframe: time, then a rotation or translation.
constexpr uint32_t Ms3dKeyframeSize = 16;
constexpr uint32_t Ms3dKeyframeValueAt = 4;

#endif
