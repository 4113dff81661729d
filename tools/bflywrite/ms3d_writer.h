// An in-memory MilkShape 3D model as written to a file, and its encoder.
// Field order and record sizes follow the published format (versions 3 and 4
// share the part up to the joints; nothing after the joints is written).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ms3d_format.h"
#include "math/vec3.h"

struct Ms3dWriteVertex {
  uint8_t Flags = 0;
  Vec3 Position;
  int8_t BoneId = -1;
  uint8_t ReferenceCount = 0;
};

struct Ms3dWriteTriangle {
  uint16_t Flags = 0;
  std::array<uint16_t, 3> VertexIndices{};
  std::array<Vec3, 3> Normals{};
  std::array<float, 3> S{};
  std::array<float, 3> T{};  // as stored: 0 at the top of the picture
  uint8_t SmoothingGroup = 1;
  uint8_t GroupIndex = 0;
};

struct Ms3dWriteGroup {
  uint8_t Flags = 0;
  std::string Name;
  std::vector<uint16_t> TriangleIndices;
  int8_t MaterialIndex = -1;
};

struct Ms3dWriteMaterial {
  std::string Name;
  std::array<float, 4> Ambient{{0.2f, 0.2f, 0.2f, 1.0f}};
  std::array<float, 4> Diffuse{{0.8f, 0.8f, 0.8f, 1.0f}};
  std::array<float, 4> Specular{{0.0f, 0.0f, 0.0f, 1.0f}};
  std::array<float, 4> Emissive{{0.0f, 0.0f, 0.0f, 1.0f}};
  float Shininess = 0.0f;
  float Transparency = 1.0f;
  uint8_t Mode = 0;
  std::string TextureFile;
  std::string AlphaMapFile;
};

struct Ms3dWriteKeyframe {
  float Time = 0.0f;
  Vec3 Value;
};

struct Ms3dWriteJoint {
  uint8_t Flags = 0;
  std::string Name;
  std::string ParentName;  // empty for a root joint
  Vec3 Rotation;           // radians
  Vec3 Position;           // relative to the parent
  std::vector<Ms3dWriteKeyframe> RotationKeys;
  std::vector<Ms3dWriteKeyframe> TranslationKeys;
};

struct Ms3dWriteModel {
  std::vector<Ms3dWriteVertex> Vertices;
  std::vector<Ms3dWriteTriangle> Triangles;
  std::vector<Ms3dWriteGroup> Groups;
  std::vector<Ms3dWriteMaterial> Materials;
  float AnimationFps = 24.0f;
  float CurrentTime = 0.0f;
  int32_t TotalFrames = 1;
  std::vector<Ms3dWriteJoint> Joints;
};

// Encodes the model as a MilkShape 3D file of the given version (3 or 4).
// Fails for another version, a section or key list over 65535 records, a name
// over 31 bytes or a file name over 127 bytes.
bool EncodeMs3d(const Ms3dWriteModel& model, int32_t version, std::vector<uint8_t>* out,
                std::string* error);

// The encoded size of a model, computed from its counts alone.
size_t Ms3dEncodedSize(const Ms3dWriteModel& model);
