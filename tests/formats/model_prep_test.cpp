// Scaling a model and moving its mesh into the joints' rest frames.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "math/quat.h"
#include "tests/formats/fixtures.h"

namespace {

// Takes the whole path the program takes: model bytes, a container around them, a temporary file,
// then the parser. The checks are EXPECT because ASSERT needs a function that returns void, so
// after a failed read the test goes on with whatever the model holds. The file closes on return
// while the model lives on, so the model must own its arrays.
Ms3dModel Read(const TestModel& t) {
  BflyFile file;
  Ms3dModel m;
  EXPECT_TRUE(OpenBytes(file, BflyWith(Ms3dBytes(t)), "prep.bfly") && file.SelectEntry(0));
  EXPECT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);
  return m;
}

// For results that went through a rotation: the sine and cosine of a float quarter turn leave tiny
// remainders where the exact answer is 0 or 1.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// For results that must be exact, such as small whole numbers moved by whole numbers. Zero and
// negative zero compare equal here.
void ExpectEq(Vec3 actual, Vec3 expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

// A root at (1, 2, 3), a child one unit above it, each moving one vertex.
TestModel RootAndChild() {
  TestModel t;
  // The default triangle uses vertices 0, 1, 2, so corner k is vertex k: normal 0 belongs to the
  // root's vertex and normal 2 to the vertex of no joint (bone -1).
  t.Vertices = {{{1, 2, 3}, 0}, {{1, 3, 3}, 1}, {{5, 6, 7}, -1}};
  TestTriangle tri;
  tri.Normals[0] = {0, 1, 0};
  tri.Normals[2] = {1, 0, 0};
  t.Triangles = {tri};
  t.Groups = {{"all", {0}, -1}};
  // The child's position is relative to its parent: (1, 2, 3) + (0, 1, 0) puts it at (1, 3, 3),
  // right on vertex 1.
  t.Joints = {{"root", "", {}, {1, 2, 3}, {{0.5f, {0.1f, 0.2f, 0.3f}}}, {{0.5f, {2, 4, 6}}}},
              {"child", "root", {}, {0, 1, 0}, {}, {}}};
  return t;
}

TEST(ScaleModel, ScalesLengthsOnly) {
  for (float factor : {1.0f, 0.5f, 1.3f}) {
    SCOPED_TRACE(factor);
    Ms3dModel m = Read(RootAndChild());
    ScaleModel(m, factor);
    // The product of two floats is exact in double, so the expected value is rounded once, on the
    // way back to float. That allows an exact comparison even for 1.3.
    auto scaled = [factor](float v) { return static_cast<float>(static_cast<double>(v) * factor); };
    ExpectEq(m.Vertices[2].Position, {scaled(5), scaled(6), scaled(7)});
    ExpectEq(m.Joints[0].Position, {scaled(1), scaled(2), scaled(3)});
    ExpectEq(m.Joints[0].TranslationKeys[0].Value, {scaled(2), scaled(4), scaled(6)});
    // Rotations, rotation keys, normals and key times stay.
    ExpectEq(m.Joints[0].RotationKeys[0].Value, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(m.Joints[0].TranslationKeys[0].Time, 0.5f);
    ExpectEq(m.Triangles[0].Normals[0], {0, 1, 0});
  }
}

TEST(PrepareJoints, WithoutJointsNothingMoves) {
  TestModel t = RootAndChild();
  // The vertices keep bone ids 0 and 1, which now name no joint, so they must be left alone like
  // those with -1.
  t.Joints.clear();
  Ms3dModel m = Read(t);
  ASSERT_TRUE(PrepareJoints(m));
  EXPECT_FALSE(m.JointSetups);
  ExpectEq(m.Vertices[0].Position, {1, 2, 3});
  ExpectEq(m.Triangles[0].Normals[0], {0, 1, 0});
}

TEST(PrepareJoints, RootAndChildRestFrames) {
  Ms3dModel m = Read(RootAndChild());
  ASSERT_TRUE(PrepareJoints(m));
  ASSERT_TRUE(m.JointSetups);
  EXPECT_EQ(m.JointSetups[0].ParentIndex, -1);
  EXPECT_EQ(m.JointSetups[1].ParentIndex, 0);
  Matrix4 expected;
  MatrixSetTranslation(expected, 1, 2, 3);
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m.JointSetups[0].Absolute.m[i], expected.m[i]) << i;
  // Elements 12 to 14 hold the translation, here the sum of the root's and the child's positions:
  // (1, 3, 3).
  EXPECT_DOUBLE_EQ(m.JointSetups[1].Absolute.m[12], 1.0);
  EXPECT_DOUBLE_EQ(m.JointSetups[1].Absolute.m[13], 3.0);
  EXPECT_DOUBLE_EQ(m.JointSetups[1].Absolute.m[14], 3.0);
  // Each joint's vertex sits at its joint's origin.
  ExpectEq(m.Vertices[0].Position, {0, 0, 0});
  ExpectEq(m.Vertices[1].Position, {0, 0, 0});
  // A vertex of no joint keeps its position and its corner normal.
  ExpectEq(m.Vertices[2].Position, {5, 6, 7});
  ExpectEq(m.Triangles[0].Normals[2], {1, 0, 0});
}

// A bone index one past the last joint names no joint: its vertex and the
// normals at its corners stay in model space, next to a vertex that moves.
TEST(PrepareJoints, BoneIndexEqualToTheJointCountStaysInModelSpace) {
  TestModel t;
  const float quarter = static_cast<float>(M_PI / 2);
  t.Joints = {{"turned", "", {0, 0, quarter}, {2, 0, 0}, {}, {}},
              {"shifted", "", {}, {0, 5, 0}, {}, {}}};
  // Vertex 1 carries bone 2 while the joints are 0 and 1, so an off-by-one range check would read
  // past the last joint.
  t.Vertices = {{{2, 1, 0}, 0}, {{3, 4, 5}, 2}, {{1, 5, 0}, 1}};
  TestTriangle tri;
  tri.Vertices[0] = 0;
  tri.Vertices[1] = 1;
  tri.Vertices[2] = 2;
  tri.Normals[0] = {0, 1, 0};
  tri.Normals[1] = {0, 1, 0};
  t.Triangles = {tri};
  Ms3dModel m = Read(t);
  // Guards the premise: with a different joint count, bone 2 would no longer be the boundary case.
  ASSERT_EQ(m.JointCount, 2);
  ASSERT_TRUE(PrepareJoints(m));
  // (2, 1, 0) less the joint's (2, 0, 0) is (0, 1, 0), and turning that back by 90 degrees about z
  // gives (1, 0, 0). The normal below is only turned, never shifted.
  ExpectNear(m.Vertices[0].Position, {1, 0, 0});
  ExpectNear(m.Triangles[0].Normals[0], {1, 0, 0});
  ExpectEq(m.Vertices[1].Position, {3, 4, 5});
  ExpectEq(m.Triangles[0].Normals[1], {0, 1, 0});
  ExpectEq(m.Vertices[2].Position, {1, 0, 0});
}

TEST(PrepareJoints, RotatedJointMovesVerticesAndNormalsIntoItsFrame) {
  TestModel t;
  const float quarter = static_cast<float>(M_PI / 2);
  t.Joints = {{"turned", "", {0, 0, quarter}, {2, 0, 0}, {}, {}}};
  t.Vertices = {{{2, 1, 0}, 0}, {{3, 0, 0}, 0}, {{2, 0, 1}, 0}};
  TestTriangle tri;
  tri.Normals[0] = {0, 1, 0};
  t.Triangles = {tri};
  Ms3dModel m = Read(t);
  ASSERT_TRUE(PrepareJoints(m));
  // Joints store their rotation in radians, but the setup holds it in degrees, so a quarter turn
  // reads as 90.
  ExpectNear(m.JointSetups[0].Rotation, {0, 0, 90});
  // The joint turns x into y: a point one unit along model y from the joint
  // lies along the joint's own x.
  ExpectNear(m.Vertices[0].Position, {1, 0, 0});
  // (3, 0, 0) less (2, 0, 0) is (1, 0, 0), which turned back by 90 degrees points along negative
  // y. The next vertex lies off the joint along z, the turning axis, so only the shift affects it.
  ExpectNear(m.Vertices[1].Position, {0, -1, 0});
  ExpectNear(m.Vertices[2].Position, {0, 0, 1});
  ExpectNear(m.Triangles[0].Normals[0], {1, 0, 0});
  // Posing with the rest matrix gives the model back.
  const Matrix4& a = m.JointSetups[0].Absolute;
  ExpectNear(MatrixTransformPoint(a, m.Vertices[1].Position), {3, 0, 0});
}

TEST(PrepareJoints, ParentLookupByName) {
  struct Row {
    const char* name;
    std::vector<TestJoint> joints;
    // The expected parent index of each joint, in joint order; -1 marks a root.
    std::vector<int32_t> parents;
  };
  const Row rows[] = {
      {"unknown parent is a root", {{"a", "", {}, {}, {}, {}}, {"b", "nobody", {}, {}, {}, {}}}, {-1, -1}},
      {"duplicate names take the lower index",
       {{"twin", "", {}, {}, {}, {}}, {"twin", "", {}, {}, {}, {}}, {"kid", "twin", {}, {}, {}, {}}},
       {-1, -1, 0}},
      {"case matters", {{"Body", "", {}, {}, {}, {}}, {"wing", "body", {}, {}, {}, {}}}, {-1, -1}},
      {"parent after child", {{"kid", "late", {}, {}, {}, {}}, {"late", "", {}, {}, {}, {}}}, {1, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestModel t;
    t.Joints = row.joints;
    Ms3dModel m = Read(t);
    ASSERT_TRUE(PrepareJoints(m));
    for (std::size_t j = 0; j < row.parents.size(); ++j) {
      EXPECT_EQ(m.JointSetups[j].ParentIndex, row.parents[j]) << j;
    }
  }
}

TEST(PrepareJoints, ParentListedLaterLeavesTheChildItsOwnTransform) {
  TestModel t;
  // The parent is at index 1, after its child. The child's absolute matrix must then equal its
  // relative one, with translation (0, 1, 0) and not (5, 1, 0), even though its parent index is
  // still found.
  t.Joints = {{"kid", "late", {}, {0, 1, 0}, {}, {}}, {"late", "", {}, {5, 0, 0}, {}, {}}};
  Ms3dModel m = Read(t);
  ASSERT_TRUE(PrepareJoints(m));
  for (int i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(m.JointSetups[0].Absolute.m[i], m.JointSetups[0].Relative.m[i]) << i;
  }
}

TEST(PrepareJoints, SharedVertexMovesOnceItsNormalsPerCorner) {
  TestModel t;
  t.Joints = {{"j", "", {}, {0, 0, 1}, {}, {}}};
  t.Vertices = {{{0, 0, 1}, 0}, {{1, 0, 1}, 0}, {{0, 1, 1}, 0}};
  TestTriangle a, b;
  // Both triangles use all three vertices. If a vertex were moved once per corner, vertex 0 would
  // go from z = 1 to 0 and on to -1.
  b.Vertices[0] = 0; b.Vertices[1] = 2; b.Vertices[2] = 1;
  t.Triangles = {a, b};
  Ms3dModel m = Read(t);
  ASSERT_TRUE(PrepareJoints(m));
  ExpectEq(m.Vertices[0].Position, {0, 0, 0});
  ExpectEq(m.Vertices[1].Position, {1, 0, 0});
  // The joint only shifts, so a normal must come out unchanged.
  ExpectEq(m.Triangles[1].Normals[0], {0, 0, 1});
}

}  // namespace
