/*
 * Builds one butterfly from a species, poses its wings and draws it outside the swarm.
 * MakeStillButterfly has to succeed first, as the other two work on the arrays it fills. PoseWings
 * can then be called again for each new angle, with DrawStillButterfly showing the latest pose.
 */
#include "tools/bfly/still_butterfly.h"

#include "draw/butterfly_draw.h"
#include "math/matrix4.h"
#include "platform/gl.h"
#include "scene/live.h"
#include "scene/skeleton.h"
#include "scene/skinning.h"

bool MakeStillButterfly(const Species& species, Butterfly& b) {
  if (!species.Template || !species.Skeleton) return false;
  ReleaseArrays(b);
  if (!InitFromSpecies(b, species)) {
    ReleaseArrays(b);
    return false;
  }
  b.Position = Vec3{};
  MatrixIdentity(b.Orientation);
  return true;
}

void PoseWings(Butterfly& b, const Species& species, float degrees) {
  // Without a skeleton the count is 0, so the range test fails and Poses is not indexed. Joint 0
  // counts as no wing.
  const int32_t joints = b.Skeleton ? b.Skeleton->JointCount : 0;
  b.WingAngles = Vec3{0.0f, 0.0f, degrees};
  b.WingMatrix = MatrixFromEulerDegrees(0.0f, 0.0f, degrees);
  // A species without both wing joints keeps its rest pose.
  if (species.LeftWingJoint > 0 && species.RightWingJoint > 0 &&
      species.LeftWingJoint < joints && species.RightWingJoint < joints) {
    b.Poses[species.LeftWingJoint].Animation = b.WingMatrix;
    // The transpose of a rotation is its inverse, so the right wing mirrors the left.
    b.Poses[species.RightWingJoint].Animation = MatrixTranspose(b.WingMatrix);
  }
  // The old pose is undone before the joint matrices change, so poses do not pile up.
  UndoSkinning(b);
  ComputeJointMatrices(b);
  ApplySkinning(b);
}

void DrawStillButterfly(const Butterfly& butterfly) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  const AlphaTestState host = BeginButterflyPass();
  DrawButterfly(butterfly, false);
  EndButterflyPass(host);
  glDisable(GL_CULL_FACE);
}
