// The MilkShape 3D model ("MS3D000000", versions 3 and 4) as the module reads
// it from entry 0 of a ".bfly" file: vertices, triangles, groups, materials,
// the animation header and the joints with their keys. Whatever follows the
// joints in newer files is never read.
#ifndef GOSSAMIRE_FORMATS_MS3D_H
#define GOSSAMIRE_FORMATS_MS3D_H

#include <cstdint>
#include <memory>

#include "formats/ms3d_format.h"
#include "math/matrix4.h"
#include "math/vec3.h"

class BflyFile;

struct Ms3dVertex {
  uint8_t Flags = 0;
  uint8_t ReferenceCount = 0;
  int8_t BoneId = -1;  // joint that moves the vertex, -1 for none
  Vec3 Position;
};

struct Ms3dTriangle {
  uint16_t Flags = 0;
  uint16_t VertexIndices[3] = {};
  Vec3 Normals[3];
  float S[3] = {};
  float T[3] = {};
  uint8_t SmoothingGroup = 0;
  uint8_t GroupIndex = 0;
};

struct Ms3dGroup {
  uint8_t Flags = 0;
  char Name[Ms3dNameSize] = {};
  uint16_t TriangleCount = 0;
  std::unique_ptr<uint16_t[]> TriangleIndices;
  int8_t MaterialIndex = -1;  // negative for none
};

struct Ms3dMaterial {
  char Name[Ms3dNameSize] = {};
  float Ambient[4] = {};
  float Diffuse[4] = {};
  float Specular[4] = {};
  float Emissive[4] = {};
  float Shininess = 0.0f;
  float Transparency = 0.0f;
  uint8_t Mode = 0;
  char TextureFile[Ms3dFileNameSize] = {};
  char AlphaMapFile[Ms3dFileNameSize] = {};
};

struct Ms3dKeyframe {
  float Time = 0.0f;
  Vec3 Value;
};

struct Ms3dJoint {
  uint8_t Flags = 0;
  char Name[Ms3dNameSize] = {};
  char ParentName[Ms3dNameSize] = {};  // empty for a root
  Vec3 Rotation;             // radians
  Vec3 Position;             // relative to the parent
  uint16_t RotationKeyCount = 0;
  uint16_t TranslationKeyCount = 0;
  std::unique_ptr<Ms3dKeyframe[]> RotationKeys;
  std::unique_ptr<Ms3dKeyframe[]> TranslationKeys;
};

// A joint's rest frame, built by PrepareJoints (model_prep.h).
struct JointSetup {
  int32_t ParentIndex = -1;  // -1 for a root
  Vec3 Rotation;             // degrees
  Vec3 Position;             // relative to the parent, scaled
  Matrix4 Relative;          // rest transform relative to the parent
  Matrix4 Absolute;          // rest transform relative to the model
};

struct Ms3dModel {
  uint16_t VertexCount = 0;
  std::unique_ptr<Ms3dVertex[]> Vertices;
  uint16_t TriangleCount = 0;
  std::unique_ptr<Ms3dTriangle[]> Triangles;
  uint16_t GroupCount = 0;
  std::unique_ptr<Ms3dGroup[]> Groups;
  uint16_t MaterialCount = 0;
  std::unique_ptr<Ms3dMaterial[]> Materials;
  uint16_t JointCount = 0;
  std::unique_ptr<Ms3dJoint[]> Joints;
  std::unique_ptr<JointSetup[]> JointSetups;  // none until prepared, or without joints
  int32_t TotalFrames = 0;
  float AnimationFps = 0.0f;
};

enum class Ms3dStatus {
  Ok,
  BadHeader,    // identifier or version
  Truncated,    // the entry ends before every counted record was read
  BadIndex,     // a triangle or group index names something missing
  TooLarge,     // the groups hold more than 65535 triangles together
  OutOfMemory,
};

const char* Ms3dStatusText(Ms3dStatus status);

// Reads the model at the file's current position into a fresh record and
// checks every index it stores, without showing anything. On any result but
// Ok the record is left empty.
Ms3dStatus ParseMs3d(Ms3dModel& model, BflyFile& file);

// Every stored index names something that exists, and the groups' triangles
// fit a 16-bit count. Bone ids are not checked: a joint index out of range
// means "no joint" to every user.
Ms3dStatus CheckMs3dModel(const Ms3dModel& model);

// ParseMs3d for the species loader: a model that cannot be used is fatal,
// with "Not a valid MS3D file!"; running out of memory fails silently.
bool ReadMs3d(Ms3dModel& model, BflyFile* file);

// Frees every array the model owns and zeroes its counts.
void ReleaseMs3d(Ms3dModel& model);

#endif
