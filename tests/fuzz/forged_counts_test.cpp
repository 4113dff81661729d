// Counts and sizes that a few forged bytes state: the readers measure the
// bytes left in the data file before they allocate for a count, so such a
// file is refused with the result a short file gives, without the memory it
// names. The largest array request is recorded by replacing the allocation
// that every owned array of the readers goes through.
#include <cstddef>
#include <new>

#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "formats/tga.h"
#include "tests/formats/fixtures.h"
#include "tests/support/message_capture.h"

namespace {
std::size_t LargestArrayRequest = 0;
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (size > LargestArrayRequest) LargestArrayRequest = size;
  return ::operator new(size, std::nothrow);
}

namespace {

// Far more than any of the forged files below could hold.
constexpr std::size_t SmallRequest = 4096;

Bytes Ms3dStart() {
  ByteWriter w;
  w.Chars(Ms3dId, Ms3dIdSize);
  w.U32(Ms3dNewestVersion);
  return w.Data;
}

// The bytes of a model up to and including the joint count, all sections
// before it empty.
ByteWriter UpToJoints(uint32_t jointCount) {
  ByteWriter w;
  w.Append(Ms3dStart());
  for (int section = 0; section < 4; ++section) w.U16(0);
  w.F32(24.0f);
  w.F32(0.0f);
  w.U32(1);
  w.U16(jointCount);
  return w;
}

// One joint record with the given key counts and no keys after it.
void JointWithKeyCounts(ByteWriter& w, uint32_t rotationKeys, uint32_t translationKeys) {
  w.U8(0);
  w.Chars("body", Ms3dNameSize);
  w.Chars("", Ms3dNameSize);
  w.V3({0, 0, 0});
  w.V3({0, 0, 0});
  w.U16(rotationKeys);
  w.U16(translationKeys);
}

TEST(ForgedCounts, ModelCountsBeyondTheFileAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    Bytes model;
  };
  std::vector<Case> cases;
  {
    ByteWriter w;
    w.Append(Ms3dStart());
    w.U16(65535);
    cases.push_back({"vertices", w.Data});
  }
  {
    ByteWriter w;
    w.Append(Ms3dStart());
    w.U16(0);
    w.U16(65535);
    cases.push_back({"triangles", w.Data});
  }
  {
    ByteWriter w;
    w.Append(Ms3dStart());
    w.U16(0);
    w.U16(0);
    w.U16(65535);
    cases.push_back({"groups", w.Data});
  }
  {
    ByteWriter w;
    w.Append(Ms3dStart());
    w.U16(0);
    w.U16(0);
    w.U16(1);
    w.U8(0);
    w.Chars("group", Ms3dNameSize);
    w.U16(65535);
    w.U8(0xFF);  // no material: the group ends here, without its indices
    cases.push_back({"triangles of a group", w.Data});
  }
  {
    ByteWriter w;
    w.Append(Ms3dStart());
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U16(65535);
    cases.push_back({"materials", w.Data});
  }
  cases.push_back({"joints", UpToJoints(65535).Data});
  {
    ByteWriter w = UpToJoints(1);
    JointWithKeyCounts(w, 65535, 0);
    cases.push_back({"rotation keys", w.Data});
  }
  {
    ByteWriter w = UpToJoints(1);
    JointWithKeyCounts(w, 0, 65535);
    cases.push_back({"translation keys", w.Data});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BflyFile file;
    ASSERT_TRUE(OpenBytes(file, BflyWith(c.model), "forged.bfly"));
    ASSERT_TRUE(file.SelectEntry(0));
    LargestArrayRequest = 0;
    Ms3dModel model;
    EXPECT_EQ(ParseMs3d(model, file), Ms3dStatus::Truncated);
    EXPECT_LT(LargestArrayRequest, SmallRequest);
    EXPECT_FALSE(model.Vertices || model.Triangles || model.Groups || model.Materials ||
                 model.Joints);
  }
}

TEST(ForgedCounts, ModelWhoseCountsExactlyFillTheFileIsRead) {
  // The joint's two keys end the file: the measure must not be one short.
  ByteWriter w = UpToJoints(1);
  JointWithKeyCounts(w, 1, 1);
  w.F32(0.0f);
  w.V3({0, 1, 0});
  w.F32(1.0f);
  w.V3({2, 0, 0});
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyWith(w.Data), "exact.bfly"));
  ASSERT_TRUE(file.SelectEntry(0));
  Ms3dModel model;
  ASSERT_EQ(ParseMs3d(model, file), Ms3dStatus::Ok);
  EXPECT_EQ(model.JointCount, 1);
  EXPECT_EQ(model.Joints[0].TranslationKeys[0].Value.x, 2.0f);
  EXPECT_EQ(file.Remaining(), 0u);
}

// Each forged image keeps the message a short file gives and allocates
// nothing of the size its header names.
TEST(ForgedCounts, ImagesLargerThanTheFileKeepTheirMessageWithoutTheAllocation) {
  struct Case {
    const char* what;
    Bytes image;
    TgaStatus status;
  } cases[] = {
      {"uncompressed, ten data bytes", TgaUncompressed(65535, 65535, 24, Bytes(10, 7)),
       TgaStatus::ShortImageData},
      {"run-length, data ends after a run", TgaRunLength(65535, 65535, 32, {0xFF, 1, 2, 3, 4}),
       TgaStatus::ShortPacketHeader},
      {"run-length, raw packet ends early", TgaRunLength(65535, 65535, 24, {0x05, 1, 2, 3, 4, 5, 6}),
       TgaStatus::ShortImageData},
      {"run-length, run pixel ends early", TgaRunLength(65535, 65535, 24, {0x80, 1, 2}),
       TgaStatus::ShortRunPixel},
      {"uncompressed, one byte short", TgaUncompressed(3, 2, 24, Bytes(17, 9)),
       TgaStatus::ShortImageData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BflyFile file;
    ASSERT_TRUE(OpenBytes(file, BflyWith({}, {{c.image}}), "forged.bfly"));
    ASSERT_TRUE(file.SelectEntry(1));
    ClearCapturedMessages();
    LargestArrayRequest = 0;
    TextureImage image;
    EXPECT_FALSE(ReadTga(image, &file, 65535));
    EXPECT_LT(LargestArrayRequest, SmallRequest);
    EXPECT_FALSE(image.Pixels);
    const CapturedMessage expected{TgaStatusText(c.status), "ERROR"};
    EXPECT_EQ(CapturedMessages(), std::vector<CapturedMessage>{expected});
  }
}

// Run-length images need at least a header and a pixel per 128 pixels; ones
// that hold exactly that much still decode.
TEST(ForgedCounts, RunLengthImagesAtTheSmallestSizeDecode) {
  struct Case {
    const char* what;
    uint32_t width;
    Bytes packets;
    std::size_t runs;
  } cases[] = {
      {"two pixels in one run", 2, {0x81, 10, 20, 30}, 1},
      {"128 pixels in one run", 128, {0xFF, 10, 20, 30}, 1},
      {"129 pixels in two runs", 129, {0xFF, 10, 20, 30, 0x80, 10, 20, 30}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BflyFile file;
    ASSERT_TRUE(OpenBytes(file, BflyWith({}, {{TgaRunLength(c.width, 1, 24, c.packets)}}),
                          "smallest.bfly"));
    ASSERT_TRUE(file.SelectEntry(1));
    TextureImage image;
    ASSERT_EQ(DecodeTga(image, &file, 4096), TgaStatus::Ok);
    ASSERT_TRUE(image.Pixels);
    for (uint32_t n = 0; n < c.width; ++n) {
      const uint8_t* p = image.Pixels.get() + 3 * n;
      ASSERT_EQ((std::vector<uint8_t>{p[0], p[1], p[2]}), (std::vector<uint8_t>{30, 20, 10}))
          << "pixel " << n;
    }
  }
}

// The most joints a model can hold, each looking up its parent by name: pairs
// share a name (the lower index wins), some parents are missing (a root).
// Before the lookup went through a sorted index this took billions of name
// comparisons.
TEST(ForgedCounts, EveryJointOfAFullModelFindsItsFirstNamedParent) {
  TestModel t;
  const uint32_t count = 65535;
  for (uint32_t i = 0; i < count; ++i) {
    TestJoint j;
    j.Name = "j" + std::to_string(i / 2);
    if (i >= 2) j.Parent = i % 1000 == 999 ? "missing" : "j" + std::to_string(i / 2 - 1);
    t.Joints.push_back(j);
  }
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyWith(Ms3dBytes(t)), "joints.bfly"));
  ASSERT_TRUE(file.SelectEntry(0));
  Ms3dModel model;
  ASSERT_EQ(ParseMs3d(model, file), Ms3dStatus::Ok);
  ASSERT_TRUE(PrepareJoints(model));
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t expected = i < 2 || i % 1000 == 999 ? -1 : static_cast<int32_t>(2 * (i / 2 - 1));
    ASSERT_EQ(model.JointSetups[i].ParentIndex, expected) << "joint " << i;
  }
}

TEST(ForgedCounts, RemainingCountsFromThePositionToTheEnd) {
  const Bytes bytes = BflyWith(Bytes(10, 1), {{Bytes(6, 2)}});
  BflyFile file;
  EXPECT_EQ(file.Remaining(), 0u);  // not open
  ASSERT_TRUE(OpenBytes(file, bytes, "remaining.bfly"));
  ASSERT_TRUE(file.SelectEntry(0));
  EXPECT_EQ(file.Remaining(), 16u);
  uint8_t buffer[16];
  ASSERT_TRUE(file.Read(buffer, 4));
  EXPECT_EQ(file.Remaining(), 12u);
  ASSERT_TRUE(file.SelectEntry(1));
  EXPECT_EQ(file.Remaining(), 6u);
  EXPECT_FALSE(file.Read(buffer, 7));
  EXPECT_EQ(file.Remaining(), 0u);  // failed
}

}  // namespace
