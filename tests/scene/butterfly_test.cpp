// The butterfly record, the skeleton and the template's welded mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "math/quat.h"
#include "scene/butterfly.h"
#include "scene/skeleton.h"
#include "tests/formats/fixtures.h"
#include "tests/support/message_capture.h"

namespace {

Ms3dModel Prepared(const TestModel& t) {
  BflyFile file;
  Ms3dModel m;
  EXPECT_TRUE(OpenBytes(file, BflyWith(Ms3dBytes(t)), "template.bfly") && file.SelectEntry(0));
  EXPECT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);
  EXPECT_TRUE(PrepareJoints(m));
  return m;
}

bool IsIdentity(const Matrix4& m) {
  const Matrix4 identity;
  for (int i = 0; i < 16; ++i) {
    if (m.m[i] != identity.m[i]) return false;
  }
  return true;
}

// The template of a prepared model, with its skeleton.
struct Built {
  Ms3dModel Model;
  Skeleton Bones;
  Butterfly Template;
  bool Ok = false;
};

std::unique_ptr<Built> Build(const TestModel& t, uint32_t texture = 77) {
  auto b = std::make_unique<Built>();
  b->Model = Prepared(t);
  b->Ok = BuildSkeleton(b->Bones, b->Model) && InitTemplate(b->Template, b->Bones, b->Model, texture);
  return b;
}

std::vector<uint16_t> IndicesOf(const Butterfly& b) {
  return std::vector<uint16_t>(b.Indices.get(), b.Indices.get() + 3 * b.TriangleCount);
}

class ButterflyTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCapturedMessages(); }
};

TEST_F(ButterflyTest, ConstructionValues) {
  const Butterfly b;
  EXPECT_EQ(b.Skeleton, nullptr);
  EXPECT_EQ(b.Species, nullptr);
  EXPECT_FALSE(b.Poses || b.Materials || b.Groups || b.Indices || b.Vertices);
  EXPECT_EQ(b.MaterialCount + b.GroupCount + b.TriangleCount + b.VertexCount, 0);
  EXPECT_EQ(b.State, Inactive);
  EXPECT_EQ(b.Speed, 2.0f);
  EXPECT_EQ(b.TargetSpeed, 2.0f);
  EXPECT_EQ(b.Pace, 1.0f);
  EXPECT_EQ(b.TargetPace, 1.0f);
  EXPECT_EQ(b.StateTimer, 0.0f);
  EXPECT_EQ(b.WingTimer, 0.0f);
  EXPECT_EQ(b.Lift, -100.0f);
  EXPECT_EQ(b.LandingTimer, 5.0f);
  EXPECT_FALSE(b.EnteredView);
  EXPECT_TRUE(IsIdentity(b.Orientation));
  EXPECT_TRUE(IsIdentity(b.WingMatrix));
  for (const Quat& q : {b.SettleFrom, b.SettleTo, b.SettleCurrent}) {
    EXPECT_EQ(q.w, 1.0);
    EXPECT_EQ(q.x + q.y + q.z, 0.0);
  }
  for (const Vec3& v : {b.Position, b.Heading, b.Angles, b.Target, b.TurnRate, b.DesiredTurnRate,
                        b.WingAngles, b.WingTargets}) {
    EXPECT_EQ(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f);
  }
}

TEST_F(ButterflyTest, SkeletonTakesTheRestFramesInModelOrder) {
  TestModel t;
  const float radians = static_cast<float>(30 * M_PI / 180);
  t.Joints = {{"body", "", {radians, 0, 0}, {1, 2, 3}, {}, {}},
              {"wingl", "body", {0, radians, radians}, {0, 1, 0}, {}, {}}};
  auto b = Build(t);
  ASSERT_TRUE(b->Ok);
  ASSERT_EQ(b->Bones.JointCount, 2);
  const SkeletonJoint& wing = b->Bones.Joints[1];
  EXPECT_EQ(b->Bones.Joints[0].Parent, -1);
  EXPECT_EQ(wing.Parent, 0);
  EXPECT_NEAR(wing.RestRotation.y, 30.0f, 1e-4f);
  EXPECT_EQ(wing.RestPosition.y, 1.0f);
  Matrix4 expected = QuatToMatrix(QuatFromEulerDegrees(wing.RestRotation.x, wing.RestRotation.y,
                                                       wing.RestRotation.z));
  MatrixSetTranslation(expected, 0, 1, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(wing.RestLocal.m[i], expected.m[i]) << i;
  // The template's poses copy the parents and start at the identity.
  ASSERT_TRUE(b->Template.Poses);
  EXPECT_EQ(b->Template.Skeleton, &b->Bones);
  EXPECT_EQ(b->Template.Poses[1].Parent, 0);
  EXPECT_TRUE(IsIdentity(b->Template.Poses[1].World));
  EXPECT_TRUE(IsIdentity(b->Template.Poses[1].Local));
  EXPECT_TRUE(IsIdentity(b->Template.Poses[1].Animation));
}

// Two triangles over the corners 0-1-2 and 0-2-3 of a quad; the second
// triangle's corner 0 is edited per row.
TestModel Quad() {
  TestModel t;
  t.Vertices = {{{0, 0, 0}, -1}, {{1, 0, 0}, -1}, {{1, 1, 0}, -1}, {{0, 1, 0}, -1}, {{0, 0, 0}, 0}};
  TestTriangle a, b;
  a.Vertices[0] = 0; a.Vertices[1] = 1; a.Vertices[2] = 2;
  a.S[0] = 0; a.T[0] = 0.25f;
  b.Vertices[0] = 0; b.Vertices[1] = 2; b.Vertices[2] = 3;
  b.S[0] = 0; b.T[0] = 0.25f;
  b.Normals[1] = a.Normals[2];
  b.S[1] = a.S[2]; b.T[1] = a.T[2];
  t.Triangles = {a, b};
  t.Groups = {{"quad", {0, 1}, -1}};
  t.Joints = {{"j", "", {}, {}, {}, {}}};
  return t;
}

TEST_F(ButterflyTest, WeldsCornersEqualInEveryAttribute) {
  struct Row {
    const char* name;
    void (*edit)(TestModel&);
    uint16_t vertices;
  };
  const Row rows[] = {
      {"shared corners weld", [](TestModel&) {}, 4},
      {"another normal", [](TestModel& t) { t.Triangles[1].Normals[0] = {0, 1, 0}; }, 5},
      {"another s", [](TestModel& t) { t.Triangles[1].S[0] = 0.5f; }, 5},
      {"another t", [](TestModel& t) { t.Triangles[1].T[0] = 0.5f; }, 5},
      {"another joint", [](TestModel& t) { t.Triangles[1].Vertices[0] = 4; }, 5},
      {"same place, another model vertex", [](TestModel& t) {
         t.Vertices[4].BoneId = -1;
         t.Triangles[1].Vertices[0] = 4;
       }, 4},
      {"negative zero equals zero", [](TestModel& t) { t.Triangles[1].Normals[0].x = -0.0f; }, 4},
      {"nan never welds", [](TestModel& t) {
         t.Triangles[0].S[0] = t.Triangles[1].S[0] = std::numeric_limits<float>::quiet_NaN();
       }, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestModel t = Quad();
    row.edit(t);
    auto b = Build(t);
    ASSERT_TRUE(b->Ok);
    const Butterfly& q = b->Template;
    EXPECT_EQ(q.VertexCount, row.vertices);
    const std::vector<uint16_t> indices = IndicesOf(q);
    EXPECT_EQ(indices[4], 2);  // corner 1-2 of the quad's diagonal always welds
    EXPECT_EQ(indices[3] == 0, row.vertices == 4);
  }
}

TEST_F(ButterflyTest, FirstMatchKeepsItsOwnBits) {
  // -0.0 and 0.0 compare equal: the corner seen first is the one stored.
  TestModel t = Quad();
  t.Triangles[0].Normals[0].x = -0.0f;
  auto b = Build(t);
  ASSERT_TRUE(b->Ok);
  EXPECT_EQ(b->Template.VertexCount, 4);
  EXPECT_TRUE(std::signbit(b->Template.Vertices[0].Normal.x));
}

TEST_F(ButterflyTest, VertexTakesTheCornerAttributes) {
  TestModel t = Quad();
  t.Vertices[0].BoneId = 0;
  t.Triangles[0].Normals[0] = {0, 0.6f, 0.8f};
  t.Triangles[0].S[0] = 0.125f;
  auto b = Build(t);
  ASSERT_TRUE(b->Ok);
  const MeshVertex& v = b->Template.Vertices[0];
  EXPECT_EQ(v.Position.x, 0.0f);
  EXPECT_EQ(v.Normal.y, 0.6f);
  EXPECT_EQ(v.U, 0.125f);
  EXPECT_EQ(v.V, 0.75f);  // 1 - t
  EXPECT_EQ(v.Joint, 0);
  EXPECT_EQ(b->Template.Vertices[1].Joint, -1);
}

TEST_F(ButterflyTest, GroupsIndexTheirTrianglesInOrder) {
  TestModel t = Quad();
  // Triangle 1 in two groups, an empty group between, triangle 0 in none.
  t.Groups = {{"first", {1}, 0}, {"empty", {}, -1}, {"again", {1, 1}, 1}};
  t.Materials = {{"plain", 0}, {"generated", 0x80}};
  auto b = Build(t, 42);
  ASSERT_TRUE(b->Ok);
  const Butterfly& q = b->Template;
  EXPECT_EQ(q.TriangleCount, 3);
  ASSERT_EQ(q.GroupCount, 3);
  EXPECT_EQ(q.Groups[0].FirstIndex, 0);
  EXPECT_EQ(q.Groups[1].TriangleCount, 0);
  EXPECT_EQ(q.Groups[1].FirstIndex, 3);
  EXPECT_EQ(q.Groups[1].Material, -1);
  EXPECT_EQ(q.Groups[2].FirstIndex, 3);
  EXPECT_EQ(q.Groups[2].Material, 1);
  EXPECT_EQ(q.Groups[2].FirstIndex + 3 * q.Groups[2].TriangleCount, 3 * q.TriangleCount);
  EXPECT_EQ(IndicesOf(q), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(q.VertexCount, 3);
  ASSERT_EQ(q.MaterialCount, 2);
  EXPECT_EQ(q.Materials[1].Mode, 0x80);
  EXPECT_EQ(q.Materials[0].Texture, 42u);
  EXPECT_EQ(q.Materials[1].Texture, 42u);
}

// The template's welding agrees corner for corner with AddUniqueVertex's
// linear search, on a mesh full of near and exact repeats.
TEST_F(ButterflyTest, TemplateWeldingMatchesTheLinearSearch) {
  const float values[] = {0.0f, -0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
  uint32_t state = 7;
  auto pick = [&] {
    state = state * 1103515245u + 12345u;
    return values[(state >> 16) % 5];
  };
  TestModel t;
  t.Joints = {{"a", "", {}, {}, {}, {}}, {"b", "", {}, {}, {}, {}}};
  for (int i = 0; i < 40; ++i) {
    t.Vertices.push_back({{pick(), pick(), 0}, static_cast<int8_t>(i % 3 - 1)});
  }
  TestGroup group{"all", {}, -1};
  for (uint16_t i = 0; i < 300; ++i) {
    TestTriangle tri;
    for (int c = 0; c < 3; ++c) {
      state = state * 1103515245u + 12345u;
      tri.Vertices[c] = static_cast<uint16_t>((state >> 16) % 40);
      tri.Normals[c] = {pick(), 0, 1};
      tri.S[c] = pick();
      tri.T[c] = pick();
    }
    t.Triangles.push_back(tri);
    group.Triangles.push_back(i);
  }
  t.Groups = {group};
  auto b = Build(t);
  ASSERT_TRUE(b->Ok);
  Butterfly linear;
  std::vector<uint16_t> indices;
  for (uint16_t i = 0; i < 300; ++i) {
    const Ms3dTriangle& tri = b->Model.Triangles[i];
    for (int c = 0; c < 3; ++c) {
      const Ms3dVertex& w = b->Model.Vertices[tri.VertexIndices[c]];
      uint16_t index = 0;
      ASSERT_TRUE(AddUniqueVertex(linear, w.Position, tri.Normals[c], tri.S[c],
                                  static_cast<float>(1.0 - tri.T[c]), w.BoneId, &index));
      indices.push_back(index);
    }
  }
  EXPECT_GT(linear.VertexCount, 40);
  EXPECT_LT(linear.VertexCount, 900);
  ASSERT_EQ(b->Template.VertexCount, linear.VertexCount);
  EXPECT_EQ(IndicesOf(b->Template), indices);
  EXPECT_EQ(std::memcmp(b->Template.Vertices.get(), linear.Vertices.get(),
                        sizeof(MeshVertex) * linear.VertexCount), 0);
}

TEST_F(ButterflyTest, NoVertexPastTheSixteenBitLimit) {
  Butterfly b;
  b.VertexCount = 0xFFFF;
  b.VertexCapacity = 0xFFFF;
  b.Vertices = std::make_unique<MeshVertex[]>(0xFFFF);
  for (uint32_t i = 0; i < 0xFFFF; ++i) b.Vertices[i].Position.x = static_cast<float>(i);
  uint16_t index = 0;
  EXPECT_TRUE(AddUniqueVertex(b, {65534, 0, 0}, {}, 0, 0, -1, &index));
  EXPECT_EQ(index, 65534);
  EXPECT_FALSE(AddUniqueVertex(b, {65535, 0, 0}, {}, 0, 0, -1, &index));
  EXPECT_EQ(b.VertexCount, 0xFFFF);
}

TEST_F(ButterflyTest, TemplatePastTheVertexLimitIsRefused) {
  // 21846 triangles of three corners each differing in s: 65538 vertices.
  TestModel t;
  t.Vertices = {{{0, 0, 0}, -1}};
  TestGroup group{"all", {}, -1};
  for (uint16_t i = 0; i < 21846; ++i) {
    TestTriangle tri;
    tri.Vertices[0] = tri.Vertices[1] = tri.Vertices[2] = 0;
    for (int c = 0; c < 3; ++c) tri.S[c] = static_cast<float>(3 * i + c);
    t.Triangles.push_back(tri);
    group.Triangles.push_back(i);
  }
  t.Groups = {group};
  auto b = Build(t);
  EXPECT_FALSE(b->Ok);
  EXPECT_EQ(CapturedMessages(),
            (std::vector<CapturedMessage>{{"Not a valid MS3D file!", "Error!"}}));
  EXPECT_EQ(CapturedQuitRequests(), 1);
  EXPECT_EQ(b->Template.VertexCount, 0xFFFF);
  ReleaseArrays(b->Template);
}

TEST_F(ButterflyTest, ReleaseArraysFreesTheMeshOnly) {
  auto b = Build(Quad());
  ASSERT_TRUE(b->Ok);
  Butterfly& q = b->Template;
  Species* species = reinterpret_cast<Species*>(&q);  // any address: it is only kept
  q.Species = species;
  ReleaseArrays(q);
  EXPECT_FALSE(q.Poses || q.Materials || q.Groups || q.Indices || q.Vertices);
  EXPECT_EQ(q.MaterialCount + q.GroupCount + q.TriangleCount + q.VertexCount, 0);
  EXPECT_EQ(q.Skeleton, &b->Bones);
  EXPECT_EQ(q.Species, species);
  ReleaseArrays(q);  // nothing left to release
  EXPECT_FALSE(q.Vertices);
}

}  // namespace
