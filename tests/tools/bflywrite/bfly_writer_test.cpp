/*
 * Encodes small layouts in memory and checks the resulting bytes at fixed offsets, without writing
 * a file. One test follows a header, its entry table and the data behind it; the other tries names
 * around the length limit.
 */
#include "tools/bflywrite/bfly_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads lowest byte first whatever the host's own order. The caller must leave four bytes from the
// offset on, as nothing checks the range.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

TEST(BflyWriter, HeaderTableAndDataAreLaidOutAsTheReaderSeeksThem) {
  BflyWriteSpec layout;
  layout.Name = "Monarch";
  layout.ModelScale = 150;
  layout.HasAlphaMap = true;
  layout.Flags = 0xA5;
  layout.VersionMajor = 0;
  layout.VersionMinor = 7;
  // The data lengths 5, 2 and 3 and the first bytes 1, 6 and 8 all differ, so swapped or misplaced
  // entries show up.
  layout.Entries = {{BflyKindModel, 0, {1, 2, 3, 4, 5}},
                  {BflyKindTexture, 0, {6, 7}},
                  {BflyKindTexture, BflyModeBrightness, {8, 9, 10}}};
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(EncodeBflyFile(layout, &b, &error)) << error;

  const size_t table = BflyHeaderSize;
  const size_t data = table + 3 * BflyEntrySize;
  ASSERT_EQ(b.size(), data + 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "Monarch");
  EXPECT_EQ(0, std::memcmp(b.data() + 40, "BFLY", 4));
  EXPECT_EQ(b[44], 7);  // minor first
  EXPECT_EQ(b[45], 0);
  EXPECT_EQ(U32At(b, 48), 0xA5u);
  EXPECT_EQ(U32At(b, 52), 3u);
  // The field holds the whole file's length with every bit inverted.
  EXPECT_EQ(U32At(b, 56), ~uint32_t(b.size()));
  EXPECT_EQ(U32At(b, 60), table);
  EXPECT_EQ(b[65], 150);
  EXPECT_EQ(b[66], 1);

  // Offsets count from the start of the file, and the data is packed without padding: 0, then 5,
  // then 5 + 2 = 7 past the table.
  const uint32_t offsets[] = {uint32_t(data), uint32_t(data + 5), uint32_t(data + 7)};
  const uint32_t kinds[] = {0, 1, 1};
  const uint32_t modes[] = {0, 0, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const size_t e = table + i * BflyEntrySize;
    EXPECT_EQ(U32At(b, e + 4), offsets[i]);
    EXPECT_EQ(U32At(b, e + 8), kinds[i]);
    EXPECT_EQ(U32At(b, e + 12), modes[i]);
    EXPECT_EQ(b[offsets[i]], layout.Entries[i].Data[0]);
  }
}

TEST(BflyWriter, NameMustKeepItsTerminatingZero) {
  // The name field is 40 bytes, so 39 characters fit with their zero and 40 do not. The last case
  // passes its length, 3, to keep the zero inside the string.
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {{"", true}, {std::string(39, 'x'), true}, {std::string(40, 'x'), false},
               {std::string("a\0b", 3), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    BflyWriteSpec layout;
    layout.Name = c.name;
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_EQ(EncodeBflyFile(layout, &b, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(b[39], 0);
      EXPECT_EQ(b.size(), BflyHeaderSize);
      EXPECT_EQ(U32At(b, 56), ~uint32_t(BflyHeaderSize));
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
