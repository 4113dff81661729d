// The MilkShape 3D reader: sections, versions, truncation and index checks.
#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "formats/ms3d.h"
#include "tests/formats/fixtures.h"
#include "tests/support/message_capture.h"

namespace {

// Two vertices more than the triangles need, two groups, two materials and a
// two-joint skeleton with keys of both kinds.
TestModel FullModel(int32_t version = 4) {
  TestModel m;
  m.Version = version;
  // Bone ids cover both joints and, with -1, no joint.
  m.Vertices = {{{1, 2, 3}, 0}, {{-1, 0.5f, 2}, 1}, {{0, 0, -7}, -1}, {{4, 4, 4}, 1}};
  TestTriangle t0;
  t0.Vertices[0] = 0; t0.Vertices[1] = 1; t0.Vertices[2] = 2;
  // Values that differ from the fixture's defaults in one corner each, so a swapped corner or a
  // mixed-up S and T shows in the checks.
  t0.Normals[1] = {0, 1, 0};
  t0.S[2] = 0.75f;
  t0.T[1] = 0.25f;
  TestTriangle t1;
  t1.Vertices[0] = 3; t1.Vertices[1] = 2; t1.Vertices[2] = 1;
  m.Triangles = {t0, t1};
  // The second group lists its triangles in descending order, which shows that the reader keeps
  // the order of the file. Its material -1 means none.
  m.Groups = {{"body", {0}, 1}, {"wings", {1, 0}, -1}};
  // A mode of 0x80 has the top bit set, so it would read back as -128 from a signed byte.
  m.Materials = {{"plain", 0}, {"generated", 0x80}};
  m.Fps = 30.0f;
  m.TotalFrames = 90;
  // One joint has only a translation key and the other only rotation keys. The file stores both
  // counts before either array, so swapped counts or arrays can't pass unnoticed.
  m.Joints = {{"body", "", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {}, {{0.5f, {1, 1, 1}}}},
              {"wingl", "body", {}, {0, 1, 0}, {{0.0f, {0, 0, 1}}, {1.0f, {0, 0, 2}}}, {}}};
  return m;
}

// The container places the model at entry 0, which has to be selected before parsing. Repeated
// calls in one test rewrite the same temporary file.
bool OpenModel(BflyFile& file, const Bytes& model) {
  return OpenBytes(file, BflyWith(model), "model.bfly") && file.SelectEntry(0);
}

class Ms3dTest : public ::testing::Test {
 protected:
  // The captured messages are shared by all tests in the process, so a test that counts them must
  // start from none.
  void SetUp() override { ClearCapturedMessages(); }
};

TEST_F(Ms3dTest, ReadsEverySection) {
  BflyFile file;
  ASSERT_TRUE(OpenModel(file, Ms3dBytes(FullModel())));
  Ms3dModel m;
  ASSERT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);

  ASSERT_EQ(m.VertexCount, 4);
  EXPECT_EQ(m.Vertices[1].Position.y, 0.5f);
  EXPECT_EQ(m.Vertices[1].BoneId, 1);
  EXPECT_EQ(m.Vertices[2].BoneId, -1);
  EXPECT_EQ(m.Vertices[0].ReferenceCount, 1);

  ASSERT_EQ(m.TriangleCount, 2);
  EXPECT_EQ(m.Triangles[1].VertexIndices[0], 3);
  EXPECT_EQ(m.Triangles[0].Normals[1].y, 1.0f);
  EXPECT_EQ(m.Triangles[0].S[2], 0.75f);
  EXPECT_EQ(m.Triangles[0].T[1], 0.25f);
  EXPECT_EQ(m.Triangles[0].SmoothingGroup, 1);

  ASSERT_EQ(m.GroupCount, 2);
  EXPECT_STREQ(m.Groups[1].Name, "wings");
  ASSERT_EQ(m.Groups[1].TriangleCount, 2);
  EXPECT_EQ(m.Groups[1].TriangleIndices[0], 1);
  EXPECT_EQ(m.Groups[1].MaterialIndex, -1);
  EXPECT_EQ(m.Groups[0].MaterialIndex, 1);

  ASSERT_EQ(m.MaterialCount, 2);
  EXPECT_EQ(m.Materials[1].Mode, 0x80);
  EXPECT_STREQ(m.Materials[1].Name, "generated");
  // The fixture writes 0, 0.25, 0.5, 0.75 for each of the four colours, so the fourth component is
  // 0.75.
  EXPECT_EQ(m.Materials[0].Diffuse[3], 0.75f);
  EXPECT_EQ(m.Materials[0].Shininess, 8.0f);
  EXPECT_EQ(m.Materials[0].Transparency, 0.5f);
  EXPECT_STREQ(m.Materials[0].TextureFile, "wing.tga");

  EXPECT_EQ(m.AnimationFps, 30.0f);
  EXPECT_EQ(m.TotalFrames, 90);

  ASSERT_EQ(m.JointCount, 2);
  EXPECT_STREQ(m.Joints[1].Name, "wingl");
  EXPECT_STREQ(m.Joints[1].ParentName, "body");
  EXPECT_STREQ(m.Joints[0].ParentName, "");
  EXPECT_EQ(m.Joints[0].Rotation.z, 0.3f);
  EXPECT_EQ(m.Joints[0].Position.y, 2.0f);
  // A joint with keys of one kind has the other array empty.
  EXPECT_EQ(m.Joints[0].RotationKeyCount, 0);
  ASSERT_EQ(m.Joints[0].TranslationKeyCount, 1);
  EXPECT_EQ(m.Joints[0].TranslationKeys[0].Time, 0.5f);
  ASSERT_EQ(m.Joints[1].RotationKeyCount, 2);
  EXPECT_EQ(m.Joints[1].RotationKeys[1].Value.z, 2.0f);
  EXPECT_EQ(m.Joints[1].TranslationKeyCount, 0);
  // Parsing leaves the joint setups empty; PrepareJoints fills them later.
  EXPECT_FALSE(m.JointSetups);
  EXPECT_FALSE(file.IsFailed());
  EXPECT_TRUE(CapturedMessages().empty());
}

TEST_F(Ms3dTest, VersionsThreeAndFourReadAlike) {
  Ms3dModel models[2];
  for (int32_t version : {3, 4}) {
    BflyFile file;
    ASSERT_TRUE(OpenModel(file, Ms3dBytes(FullModel(version))));
    // Version 3 goes to slot 0 and version 4 to slot 1, and both models outlive the files they
    // were read from.
    ASSERT_EQ(ParseMs3d(models[version - 3], file), Ms3dStatus::Ok);
  }
  EXPECT_EQ(models[0].VertexCount, models[1].VertexCount);
  EXPECT_EQ(models[0].Triangles[1].Normals[2].z, models[1].Triangles[1].Normals[2].z);
  EXPECT_EQ(models[0].Joints[1].RotationKeys[1].Value.z, models[1].Joints[1].RotationKeys[1].Value.z);
}

TEST_F(Ms3dTest, NoJointsStillReadsTheAnimationHeader) {
  TestModel t = FullModel();
  t.Joints.clear();
  // Vertices 0 and 3 still name joints 0 and 1, which are gone; the reader accepts bone ids that
  // match no joint.
  t.Vertices[1].BoneId = -1;
  BflyFile file;
  ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
  Ms3dModel m;
  ASSERT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);
  EXPECT_EQ(m.JointCount, 0);
  // The frame rate and frame count come before the joint count in the file, so they must be read
  // even when that count is 0.
  EXPECT_EQ(m.AnimationFps, 30.0f);
  EXPECT_EQ(m.TotalFrames, 90);
}

TEST_F(Ms3dTest, BytesAfterTheJointsAreIgnored) {
  TestModel t = FullModel();
  t.Trailer = Bytes(300, 0xEE);  // a comment section of a newer file, say
  BflyFile file;
  ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
  Ms3dModel m;
  ASSERT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);
  EXPECT_EQ(m.JointCount, 2);
}

TEST_F(Ms3dTest, RefusesWrongHeadersWithTheFatalMessage) {
  struct Row {
    const char* id;
    int32_t version;
  };
  // The rows take the versions just outside 3 and 4, an identifier in the wrong case, one with a
  // wrong last digit, and a negative version whose magnitude alone would be valid.
  const Row rows[] = {{"MS3D000000", 2}, {"MS3D000000", 5}, {"ms3d000000", 4},
                      {"MS3D000001", 4}, {"MS3D000000", -4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.id << " v" << row.version);
    // Each row expects exactly one message and one quit request, so both counts have to start
    // again from zero here.
    ClearCapturedMessages();
    TestModel t = FullModel();
    t.Id = row.id;
    t.Version = row.version;
    BflyFile file;
    ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
    Ms3dModel m;
    // ReadMs3d turns a failed parse into the message box and the quit request; ParseMs3d only
    // returns a status.
    EXPECT_FALSE(ReadMs3d(m, &file));
    ASSERT_EQ(CapturedMessages().size(), 1u);
    EXPECT_EQ(CapturedMessages()[0], (CapturedMessage{"Not a valid MS3D file!", "Error!"}));
    EXPECT_EQ(CapturedQuitRequests(), 1);
  }
}

// Every cut of the model, at any byte, fails as a whole: no count that was
// never read is used, and the record is left empty.
TEST_F(Ms3dTest, EveryTruncationIsRefused) {
  const Bytes full = Ms3dBytes(FullModel());
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    BflyFile file;
    ASSERT_TRUE(OpenModel(file, Bytes(full.begin(), full.begin() + length)));
    Ms3dModel m;
    const Ms3dStatus status = ParseMs3d(m, file);
    // A cut inside the header can't be told from a wrong header. From exactly the header's size
    // on, the header is good and the missing vertex count makes the model truncated.
    EXPECT_EQ(status, length < Ms3dHeaderSize ? Ms3dStatus::BadHeader : Ms3dStatus::Truncated);
    EXPECT_EQ(m.VertexCount, 0);
    EXPECT_FALSE(m.Vertices);
    EXPECT_EQ(m.JointCount, 0);
  }
  ClearCapturedMessages();
  BflyFile file;
  // The loop checked the parser's status; this checks what the user sees. The lost byte is the
  // last one of the final rotation key of joint 1.
  ASSERT_TRUE(OpenModel(file, Bytes(full.begin(), full.end() - 1)));
  Ms3dModel m;
  EXPECT_FALSE(ReadMs3d(m, &file));
  ASSERT_EQ(CapturedMessages().size(), 1u);
  EXPECT_EQ(CapturedMessages()[0].Text, "Not a valid MS3D file!");
}

TEST_F(Ms3dTest, RefusesIndicesThatNameNothing) {
  struct Row {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers; each one
    // edits a fresh copy of the full model, with 4 vertices, 2 triangles and 2 materials.
    void (*edit)(TestModel&);
    Ms3dStatus status;
  };
  const Row rows[] = {
      {"triangle vertex = vertex count", [](TestModel& t) { t.Triangles[1].Vertices[2] = 4; },
       Ms3dStatus::BadIndex},
      {"triangle vertex 65535", [](TestModel& t) { t.Triangles[0].Vertices[0] = 0xFFFF; },
       Ms3dStatus::BadIndex},
      {"group triangle = triangle count", [](TestModel& t) { t.Groups[1].Triangles[1] = 2; },
       Ms3dStatus::BadIndex},
      // A group whose material does not exist is drawn without one.
      {"material = material count", [](TestModel& t) { t.Groups[0].Material = 2; },
       Ms3dStatus::Ok},
      {"material 127", [](TestModel& t) { t.Groups[0].Material = 127; }, Ms3dStatus::Ok},
      {"no material", [](TestModel& t) { t.Groups[0].Material = -1; }, Ms3dStatus::Ok},
      {"last material", [](TestModel& t) { t.Groups[1].Material = 1; }, Ms3dStatus::Ok},
      // A bone id out of range means "no joint" to every user of the model.
      {"bone id past the joints", [](TestModel& t) { t.Vertices[0].BoneId = 9; }, Ms3dStatus::Ok},
      {"triangles no group lists", [](TestModel& t) { t.Groups[1].Triangles = {}; }, Ms3dStatus::Ok},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCapturedMessages();
    TestModel t = FullModel();
    row.edit(t);
    BflyFile file;
    ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
    Ms3dModel m;
    EXPECT_EQ(ReadMs3d(m, &file), row.status == Ms3dStatus::Ok);
    // The first read has already moved through the entry, so it is selected again for the second
    // parse into the same record.
    ASSERT_TRUE(file.SelectEntry(0));
    EXPECT_EQ(ParseMs3d(m, file), row.status);
    if (row.status != Ms3dStatus::Ok) {
      // Still one message after both calls: the one from ReadMs3d, with none added by ParseMs3d. A
      // failed parse also leaves no triangles behind.
      ASSERT_EQ(CapturedMessages().size(), 1u);
      EXPECT_EQ(CapturedMessages()[0].Text, "Not a valid MS3D file!");
      EXPECT_FALSE(m.Triangles);
    }
  }
}

TEST_F(Ms3dTest, GroupsOverSixteenBitsOfTrianglesAreRefused) {
  TestModel t = FullModel();
  // Each group's own count fits its 16-bit field, so only the sum over the groups can reveal the
  // excess. Listing triangle 0 again and again is allowed.
  t.Groups[0].Triangles.assign(65534, 0);  // 65534 + 2 = 65536 triangles in all
  BflyFile file;
  ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
  Ms3dModel m;
  EXPECT_EQ(ParseMs3d(m, file), Ms3dStatus::TooLarge);

  t.Groups[0].Triangles.pop_back();  // exactly 65535 is still a mesh
  // The same file object and the same model are used again after the refusal, so neither may keep
  // anything from the failed read.
  ASSERT_TRUE(OpenModel(file, Ms3dBytes(t)));
  EXPECT_EQ(ParseMs3d(m, file), Ms3dStatus::Ok);
}

TEST_F(Ms3dTest, NoFileIsRefused) {
  Ms3dModel m;
  // A null file is refused without being touched, while a file that was never opened gives the
  // same status as one too short for a header.
  EXPECT_FALSE(ReadMs3d(m, nullptr));
  BflyFile closed;
  EXPECT_EQ(ParseMs3d(m, closed), Ms3dStatus::BadHeader);
}

}  // namespace
