/*
 * Encodes a small hand-built model and checks the bytes against offsets worked out by hand, then
 * gives the encoder variations it must accept or refuse. Both tests start from SmallModel, so a
 * change to its counts or names also moves the numbers in the size test.
 */
#include "tools/bflywrite/ms3d_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Neighbouring records differ on purpose: a wrong stride would read another bone id, position or
// index. The second group stays empty to cover a group record without triangle indices.
Ms3dWriteModel SmallModel() {
  Ms3dWriteModel m;
  m.Vertices.resize(3);
  m.Vertices[1].BoneId = 1;
  m.Vertices[2].Position = {1.0f, 2.0f, 3.0f};
  m.Triangles.resize(2);
  m.Triangles[1].VertexIndices = {0, 1, 2};
  Ms3dWriteGroup g;
  g.Name = "wings";
  g.TriangleIndices = {0, 1};
  g.MaterialIndex = 0;
  m.Groups.push_back(g);
  m.Groups.push_back(Ms3dWriteGroup{});
  m.Materials.resize(1);
  Ms3dWriteJoint root;
  root.Name = "body";
  Ms3dWriteJoint wing;
  wing.Name = "wingl";
  wing.ParentName = "body";
  wing.RotationKeys.resize(2);
  wing.TranslationKeys.resize(1);
  m.Joints = {root, wing};
  return m;
}

TEST(Ms3dWriter, RecordSizesAddUpForKnownCounts) {
  const Ms3dWriteModel m = SmallModel();
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(EncodeMs3d(m, 4, &b, &error)) << error;
  // header, five section counts, animation header; 3 vertices, 2 triangles,
  // groups of 2 and 0 triangles, 1 material, 2 joints with 3 keys.
  const size_t expected = 14 + 10 + 12 + 3 * 15 + 2 * 70 + (36 + 2 * 2) + 36 + 361 + 2 * 93 + 3 * 16;
  // The sum is 892 bytes; the encoder's output and the size computed without encoding must both
  // reach it.
  EXPECT_EQ(b.size(), expected);
  EXPECT_EQ(Ms3dEncodedSize(m), expected);

  EXPECT_EQ(0, std::memcmp(b.data(), "MS3D000000", 10));
  EXPECT_EQ(b[10], 4);
  EXPECT_EQ(b[14], 3);                       // vertex count
  // Vertices start at 16, after the 14-byte header and a 2-byte count. At 15 bytes each the second
  // starts at 31, so its byte 13 is at 44.
  EXPECT_EQ(b[16 + 15 + 13], 1);             // second vertex's bone id
  EXPECT_EQ(int8_t(b[16 + 13]), -1);         // first vertex has none
  float z;
  std::memcpy(&z, &b[16 + 30 + 9], 4);       // third vertex's position z
  EXPECT_EQ(z, 3.0f);
  const size_t tris = 16 + 45;
  EXPECT_EQ(b[tris], 2);                     // triangle count
  EXPECT_EQ(b[tris + 2 + 70 + 4], 1);        // second triangle's second index
  // The last joint's keys end the file: key counts 2 and 1 sit right after
  // its fixed fields.
  const size_t last_joint = b.size() - 93 - 3 * 16;
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[last_joint + 1]), "wingl");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[last_joint + 33]), "body");
  EXPECT_EQ(b[last_joint + 89], 2);
  EXPECT_EQ(b[last_joint + 91], 1);
}

TEST(Ms3dWriter, RefusesWhatTheFormatCannotHold) {
  // A name of 31 characters still leaves room for the terminator in a 32-byte field, and 65536 is
  // one more than a 16-bit count holds. Renaming joint 0 leaves the wing's parent name without a
  // match, which must not cause a refusal.
  struct Case {
    const char* what;
    void (*change)(Ms3dWriteModel&);
    int32_t version;
    bool ok;
  } cases[] = {
      {"version 3", [](Ms3dWriteModel&) {}, 3, true},
      {"version 2", [](Ms3dWriteModel&) {}, 2, false},
      {"version 5", [](Ms3dWriteModel&) {}, 5, false},
      {"joint name of 31", [](Ms3dWriteModel& m) { m.Joints[0].Name = std::string(31, 'j'); }, 4, true},
      {"joint name of 32", [](Ms3dWriteModel& m) { m.Joints[0].Name = std::string(32, 'j'); }, 4, false},
      {"65536 vertices", [](Ms3dWriteModel& m) { m.Vertices.resize(65536); }, 4, false},
      {"texture name of 128",
       [](Ms3dWriteModel& m) { m.Materials[0].TextureFile = std::string(128, 't'); }, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ms3dWriteModel m = SmallModel();
    c.change(m);
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_EQ(EncodeMs3d(m, c.version, &b, &error), c.ok) << error;
  }
}

}  // namespace
