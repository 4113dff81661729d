/*
 * Checks the posing of a butterfly's mesh, in which the joint matrices carry vertices out of joint
 * space and back again. One frame is UndoSkinning, ComputeJointMatrices, ApplySkinning, in that
 * order, because the undo needs the matrices of the last apply, which the compute step overwrites.
 * PoseMesh does the same work in one pass and is compared with the three steps. The fixture gives
 * each test a fresh butterfly, b_, made from the species of its base class.
 */
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "base/random.h"
#include "scene/flight.h"
#include "scene/live.h"
#include "scene/skeleton.h"
#include "scene/skinning.h"
#include "tests/scene/test_species.h"

namespace {

class SkinningTest : public WingedSpeciesTest {
 protected:
  void SetUp() override { ASSERT_TRUE(InitFromSpecies(b_, species())); }
  void TearDown() override { ReleaseArrays(b_); }

  Butterfly b_;
};

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A tolerance of 0 asks for equal elements, yet lets 0 match -0, which a byte comparison would
// not.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, double tolerance) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], tolerance) << "element " << k;
}

void ExpectSameVertices(const Butterfly& a, const Butterfly& b, float tolerance) {
  ASSERT_EQ(a.VertexCount, b.VertexCount);
  for (uint32_t i = 0; i < a.VertexCount; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(a.Vertices[i].Position, b.Vertices[i].Position, tolerance);
    ExpectNear(a.Vertices[i].Normal, b.Vertices[i].Normal, tolerance);
  }
}

// A second butterfly with the first one's vertices and poses.
void CopyPose(const Butterfly& from, Butterfly& to) {
  // The target needs arrays of the same size already, so it is first made from the same species.
  for (uint32_t i = 0; i < from.VertexCount; ++i) to.Vertices[i] = from.Vertices[i];
  for (int32_t j = 0; j < from.Skeleton->JointCount; ++j) to.Poses[j] = from.Poses[j];
}

TEST_F(SkinningTest, FreshButterflyIsTheTemplateInJointLocalForm) {
  const Butterfly& t = *species().Template;
  // A fresh butterfly has identity world matrices, so undoing changes nothing, not even a bit.
  for (int32_t j = 0; j < b_.Skeleton->JointCount; ++j) {
    ExpectMatrixNear(b_.Poses[j].World, Matrix4{}, 0.0);
  }
  UndoSkinning(b_);
  ASSERT_EQ(b_.VertexCount, t.VertexCount);
  for (uint32_t i = 0; i < t.VertexCount; ++i) {
    EXPECT_EQ(0, std::memcmp(&b_.Vertices[i], &t.Vertices[i], sizeof(MeshVertex))) << i;
  }
}

TEST_F(SkinningTest, RestPoseGivesBackTheModel) {
  ComputeJointMatrices(b_);
  const Skeleton& k = *b_.Skeleton;
  ExpectMatrixNear(b_.Poses[0].World, k.Joints[0].RestLocal, 0.0);  // root: World = Local
  for (int32_t j : {1, 2}) {
    // Both wings hang directly from the root, so a wing's world matrix is the root's matrix times
    // its own rest matrix.
    ExpectMatrixNear(b_.Poses[j].World, MatrixMultiply(k.Joints[0].RestLocal, k.Joints[j].RestLocal),
                     1e-12);
  }
  ApplySkinning(b_);
  const TestModel model = WingedModel();
  for (uint32_t i = 0; i < b_.VertexCount; ++i) {
    SCOPED_TRACE(i);
    const MeshVertex& v = b_.Vertices[i];
    bool found = false;
    // Vertices are looked up by joint and place rather than by index, so the template's order does
    // not matter. The squared limit 1e-10 is a distance of 1e-5.
    for (const TestVertex& w : model.Vertices) {
      const Vec3 d = Vec3Sub(w.Position, v.Position);
      found = found || (w.BoneId == v.Joint && Vec3LengthSquared(d) < 1e-10f);
    }
    EXPECT_TRUE(found) << v.Position.x << " " << v.Position.y << " " << v.Position.z;
    // Wing triangles face along y; those of the body, including the vertex of joint -1, face along
    // x.
    const Vec3 normal = v.Joint == 1 || v.Joint == 2 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    ExpectNear(v.Normal, normal, 1e-6f);
  }
}

TEST_F(SkinningTest, ApplyThenUndoReturnsTheVertices) {
  ComputeJointMatrices(b_);
  ApplySkinning(b_);  // posed: now something to carry back
  b_.Poses[1].Animation = MatrixFromEulerDegrees(0, 0, 50);
  b_.Poses[2].Animation = MatrixTranspose(b_.Poses[1].Animation);
  ComputeJointMatrices(b_);
  UndoSkinning(b_);  // undone with the new matrices: joint-local no more, still a test input
  Butterfly before;
  ASSERT_TRUE(InitFromSpecies(before, species()));
  CopyPose(b_, before);
  ApplySkinning(b_);
  UndoSkinning(b_);
  ExpectSameVertices(b_, before, 1e-5f);
  ReleaseArrays(before);
}

TEST_F(SkinningTest, VertexOfNoJointNeverMoves) {
  b_.Poses[0].Animation = MatrixFromEulerDegrees(10, 20, 30);
  // VertexCount stands for not found, and the assertion after the loop rejects it.
  uint32_t loose = b_.VertexCount;
  for (uint32_t i = 0; i < b_.VertexCount; ++i) {
    if (b_.Vertices[i].Joint < 0) loose = i;
  }
  ASSERT_LT(loose, b_.VertexCount);
  const MeshVertex before = b_.Vertices[loose];
  for (int frame = 0; frame < 3; ++frame) {
    UndoSkinning(b_);
    ComputeJointMatrices(b_);
    ApplySkinning(b_);
  }
  EXPECT_EQ(0, std::memcmp(&before, &b_.Vertices[loose], sizeof before));
}

// A vertex whose joint index equals the joint count belongs to no joint:
// posing leaves it where it is, by the three operations and in one pass.
TEST_F(SkinningTest, VertexOfJointIndexEqualToTheJointCountNeverMoves) {
  const int32_t joints = species().Skeleton->JointCount;
  // Joint is an int8_t, so the count must fit in it. With three joints, 0 to 2 are valid and 3 is
  // the first index past them.
  ASSERT_LT(joints, 128);
  ASSERT_GT(b_.VertexCount, 0u);
  // The one-pass posing starts from the template's joint-local vertices.
  MeshVertex& local = slot_->Species->Template->Vertices[0];
  // The template belongs to the species, not to b_, so the index is kept here and put back at the
  // end.
  const int8_t joint = local.Joint;
  b_.Vertices[0].Joint = local.Joint = static_cast<int8_t>(joints);
  const MeshVertex before = b_.Vertices[0];
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    for (int32_t j = 0; j < joints; ++j) {
      b_.Poses[j].Animation = MatrixFromEulerDegrees(10.0 * (frame + 1), 20, 30 * j);
    }
    // The middle frame uses the single pass, so the third frame's undo has to work from what
    // PoseMesh left behind.
    if (frame == 1) {
      PoseMesh(b_);
    } else {
      UndoSkinning(b_);
      ComputeJointMatrices(b_);
      ApplySkinning(b_);
    }
    EXPECT_EQ(0, std::memcmp(&before, &b_.Vertices[0], sizeof before));
  }
  local.Joint = joint;
}

TEST_F(SkinningTest, WingMatricesAreMirrorImages) {
  b_.WingAngles = Vec3{0, 0, 30};
  b_.WingMatrix = MatrixFromEulerDegrees(0, 0, 30);
  PoseWings(b_);
  ExpectMatrixNear(b_.Poses[species().LeftWingJoint].Animation, MatrixFromEulerDegrees(0, 0, 30), 0);
  ExpectMatrixNear(b_.Poses[species().RightWingJoint].Animation,
                   MatrixTranspose(MatrixFromEulerDegrees(0, 0, 30)), 0);
  ExpectMatrixNear(b_.Poses[0].Animation, Matrix4{}, 0);
}

// The one-pass posing gives what the three operations give, frame after
// frame, with the wings moving and the body still.
TEST_F(SkinningTest, PoseMeshMatchesTheThreeOperations) {
  Butterfly reference;
  ASSERT_TRUE(InitFromSpecies(reference, species()));
  for (int frame = 0; frame < 200; ++frame) {
    SCOPED_TRACE(frame);
    // Swings between 0 and 140 degrees, starting at 70 in frame 0.
    const float angle = static_cast<float>(70.0 + 70.0 * std::sin(frame * 0.3));
    for (Butterfly* b : {&b_, &reference}) {
      b->Poses[1].Animation = MatrixFromEulerDegrees(0, 0, angle);
      b->Poses[2].Animation = MatrixTranspose(b->Poses[1].Animation);
    }
    PoseMesh(b_);
    UndoSkinning(reference);
    ComputeJointMatrices(reference);
    ApplySkinning(reference);
    // World matrices must be equal, but vertices may differ by 1e-5: the reference is undone and
    // reapplied in place, so it gathers rounding over the frames.
    for (int32_t j = 0; j < 3; ++j) ExpectMatrixNear(b_.Poses[j].World, reference.Poses[j].World, 0);
    ExpectSameVertices(b_, reference, 1e-5f);
  }
  ReleaseArrays(reference);
}

}  // namespace
