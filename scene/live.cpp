/*
 * Gives a butterfly its own copy of a species' template mesh, with poses, random textures and
 * measured reach, and switches it between flight states. Made is cleared first and set only after
 * the last array exists, so a failure part way leaves a butterfly marked as not made.
 */
#include "scene/live.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/random.h"
#include "formats/owned_array.h"
#include "scene/bounds.h"
#include "scene/skeleton.h"
#include "scene/species.h"

namespace {

bool MakePoses(Butterfly& b, const Skeleton& skeleton) {
  b.Poses = NewArray<JointPose>(skeleton.JointCount);
  if (!b.Poses) return false;
  for (int32_t j = 0; j < skeleton.JointCount; ++j) b.Poses[j].Parent = skeleton.Joints[j].Parent;
  return true;
}

template <class T>
bool CopyArray(std::unique_ptr<T[]>& to, const std::unique_ptr<T[]>& from, std::size_t count) {
  to = NewArray<T>(count);
  if (!to) return false;
  if (count > 0) std::copy(from.get(), from.get() + count, to.get());
  return true;
}

}  // namespace

bool InitFromSpecies(Butterfly& b, const Species& species) {
  b.Made = false;
  b.ReachMeasured = false;
  b.Species = &species;
  b.Skeleton = species.Skeleton.get();
  const Butterfly* t = species.Template.get();
  // The texture count must also be positive for the remainder taken below when textures are drawn.
  if (!b.Skeleton || !t || species.TextureCount <= 0) return false;  // never built
  if (!MakePoses(b, *b.Skeleton)) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  b.Position = Vec3{};
  b.Heading = Vec3{};
  b.Angles = Vec3{};
  b.Orientation = Matrix4{};
  b.GroupCount = t->GroupCount;
  b.MaterialCount = t->MaterialCount;
  b.Materials = NewArray<MeshMaterial>(b.MaterialCount);
  if (b.Materials) b.Groups = NewArray<MeshGroup>(b.GroupCount);
  if (!b.Materials || !b.Groups) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  for (uint32_t i = 0; i < b.MaterialCount; ++i) {
    b.Materials[i] = t->Materials[i];
    b.Materials[i].Texture = species.Textures[RandomNext() % species.TextureCount].GlTexture;
  }
  b.TriangleCount = t->TriangleCount;
  if (!CopyArray(b.Indices, t->Indices, 3u * t->TriangleCount)) return false;
  b.VertexCount = t->VertexCount;
  // Stays 0 until the copy succeeds, so that the capacity never claims records that were not
  // allocated.
  b.VertexCapacity = 0;
  if (!CopyArray(b.Vertices, t->Vertices, t->VertexCount)) return false;
  b.VertexCapacity = t->VertexCount;
  std::copy(t->Groups.get(), t->Groups.get() + t->GroupCount, b.Groups.get());
  // Has to come after the poses and vertices exist and before the first pose, while the vertices
  // are still joint-local.
  MeasureReach(b);
  b.Made = true;
  return true;
}

void Reset(Butterfly& b) {
  b.Position = Vec3{};
  b.EnteredView = false;
  SetState(b, Inactive);
}

// Flying gets a target pace of 0.5 to 2.49, and Settled a rest of 1 to 10.9 seconds and an opening
// of up to 89 degrees. Other values are stored without touching a timer.
void SetState(Butterfly& b, int32_t state) {
  b.State = static_cast<FlightState>(state);
  if (state == Flying) {
    b.StateTimer = 10.0f;
    b.Pace = 1.0f;
    b.Speed = 0.0f;
    b.TargetPace = static_cast<float>((RandomNext() % 200) * 0.01 + 0.5);
  } else if (state == Settled) {
    b.WingTimer = 0.0f;
    b.StateTimer = static_cast<float>((RandomNext() % 100) * 0.1 + 1.0);
    const int32_t opening = RandomNext() % 90;
    b.WingTargets = Vec3{0.0f, 0.0f, static_cast<float>(opening)};
  }
}
