// One butterfly mesh with everything that moves it. The same record is a
// species' template (the welded mesh every butterfly of the kind copies; never
// animated or drawn) and a live butterfly (its own copy of the mesh, posed by
// its skeleton, moved by its flight behaviour).
#ifndef GOSSAMIRE_SCENE_BUTTERFLY_H
#define GOSSAMIRE_SCENE_BUTTERFLY_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/matrix4.h"
#include "math/quat.h"
#include "math/vec3.h"

struct Ms3dModel;
struct Skeleton;
struct Species;

// Any int32 value may be stored; only these three have a meaning.
enum FlightState : int32_t {
  Inactive = 0,  // waiting to be released: neither updated nor drawn
  Flying = 1,
  Settled = 2,
};

struct JointPose {
  int32_t Parent = -1;  // negative for a root
  Matrix4 Local;        // relative to the parent, this frame
  Matrix4 World;        // in model space: the matrix the stored vertices were posed with
  Matrix4 Animation;    // on top of the rest pose; set on the wing joints only
  float Reach = -1.0f;  // farthest joint-local vertex of this joint; negative: none
};

// Handed to GL as interleaved arrays with a 36-byte stride, so the layout is
// fixed: position at 0, normal at 12, texture coordinates at 24, joint at 34.
struct MeshVertex {
  Vec3 Position;  // template: in its joint's rest frame; live: posed in model space
  Vec3 Normal;
  float U = 0.0f;  // the model's s
  float V = 0.0f;  // 1 - the model's t
  uint8_t Unused0[2] = {};
  int8_t Joint = -1;  // skeleton joint that moves the vertex
  uint8_t Unused1 = 0;
};
static_assert(sizeof(MeshVertex) == 36, "MeshVertex is the GL stride");
static_assert(offsetof(MeshVertex, Normal) == 12, "normal offset");
static_assert(offsetof(MeshVertex, U) == 24, "texture coordinate offset");
static_assert(offsetof(MeshVertex, Joint) == 34, "joint offset");

struct MeshGroup {
  int8_t Material = -1;  // index into Materials, negative for none
  uint16_t TriangleCount = 0;
  int32_t FirstIndex = 0;  // position in Indices of the group's first index
};

struct MeshMaterial {
  uint32_t Texture = 0;  // GL texture name, owned by the species
  uint8_t Mode = 0;      // bit 0x80 asks for generated texture coordinates
};

constexpr uint8_t MeshModeGenerateTexCoords = 0x80;

struct Butterfly {
  const ::Skeleton* Skeleton = nullptr;  // shared, owned by the species
  std::unique_ptr<JointPose[]> Poses;    // one per skeleton joint
  uint16_t MaterialCount = 0;
  std::unique_ptr<MeshMaterial[]> Materials;
  uint16_t GroupCount = 0;
  std::unique_ptr<MeshGroup[]> Groups;
  uint16_t TriangleCount = 0;
  std::unique_ptr<uint16_t[]> Indices;  // three per triangle, group after group
  uint16_t VertexCount = 0;
  std::unique_ptr<MeshVertex[]> Vertices;  // welded; grows while the template is built
  uint32_t VertexCapacity = 0;             // records allocated in Vertices
  Vec3 Position;
  Vec3 Heading;  // unit forward axis after every turn
  Vec3 Angles;   // degrees: x pitch, y yaw, z roll
  Matrix4 Orientation;
  Vec3 Target;
  FlightState State = Inactive;
  Vec3 TurnRate;         // degrees per second: x pitch, y yaw, z roll
  Vec3 DesiredTurnRate;  // as TurnRate; the roll rate stays 0
  float Speed = 2.0f;
  float TargetSpeed = 2.0f;
  float Pace = 1.0f;
  float TargetPace = 1.0f;
  float StateTimer = 0.0f;                 // seconds to the next retarget or take-off
  const ::Species* Species = nullptr;      // the kind it was made from, not owned
  float WingTimer = 0.0f;                  // seconds
  Vec3 WingAngles;                         // degrees; only z moves
  Vec3 WingTargets;                        // degrees
  Matrix4 WingMatrix;                      // rotation by WingAngles for the wing joints
  float Lift = -100.0f;                    // vertical drive, -100 to 100
  float LandingTimer = 5.0f;               // seconds before it may settle again
  float SettleBlend = 0.0f;                // 0 to 1 into the settled pose
  Quat SettleFrom;
  Quat SettleTo;
  Quat SettleCurrent;
  bool EnteredView = false;
  // The farthest vertex that no joint moves, from the model origin (negative:
  // none), and whether it and the joints' Reach were measured (scene/bounds.h).
  float LooseReach = -1.0f;
  bool ReachMeasured = false;
  // True once InitFromSpecies has made every array: the swarm updates and
  // draws only such butterflies.
  bool Made = false;
};

enum class TemplateStatus {
  Ok,
  NoMemoryForRecords,  // poses, materials or groups
  NoMemoryForMesh,     // indices or vertices
  TooManyVertices,     // the welded vertices would pass 65535
};

// Builds the template's welded mesh from the prepared model: its poses from
// the skeleton, one material per model material (all carrying texture), one
// group per model group, and the indices of every grouped triangle corner.
// Shows nothing; the arrays made before a failure stay for ReleaseArrays.
TemplateStatus BuildTemplate(Butterfly& butterfly, const ::Skeleton& skeleton,
                             const Ms3dModel& model, uint32_t texture);

// BuildTemplate for the species loader: running out of memory for the poses,
// materials or groups is fatal ("Unable to allocate memory!"), for the mesh
// silent; a model past 65535 welded vertices is fatal ("Not a valid MS3D
// file!").
bool InitTemplate(Butterfly& butterfly, const ::Skeleton& skeleton, const Ms3dModel& model,
                  uint32_t texture);

// Writes the index of the first vertex equal in every attribute (exact float
// comparison), or of a new vertex appended with them, into index. False when a
// new vertex is needed and there is no room (65535 vertices, or no memory).
bool AddUniqueVertex(Butterfly& butterfly, Vec3 position, Vec3 normal, float u, float v,
                     int8_t joint, uint16_t* index);

// Frees the poses and mesh arrays and zeroes their counts; leaves the
// skeleton, the species and the textures alone.
void ReleaseArrays(Butterfly& butterfly);

#endif
