// The .bfly container reader: validation, entry selection, the failed state.
#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "tests/formats/fixtures.h"

namespace {

// The entries differ in data, kind and mode, so a reader that mixes up two entries or two fields
// gives a visibly wrong value. Several tests below rely on the exact bytes "mod", "alph" and
// "tex".
TestBfly ThreeEntries() {
  TestBfly f;
  f.Name = "Monarch";
  f.Flags = 0xA5A5F00D;
  f.ModelScale = 130;
  f.HasAlphaMap = 1;
  f.Entries = {{{'m', 'o', 'd'}, 0, 0}, {{'a', 'l', 'p', 'h'}, 7, 1}, {{'t', 'e', 'x'}, 1, 2}};
  return f;
}

TEST(BflyFile, OpensAValidFileWithHeaderAndTable) {
  BflyFile file;
  // Kept in a variable because FileLength is compared with its size below.
  const Bytes bytes = BflyBytes(ThreeEntries());
  ASSERT_TRUE(OpenBytes(file, bytes));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.IsFailed());
  EXPECT_EQ(file.FileLength, static_cast<int32_t>(bytes.size()));
  EXPECT_STREQ(file.Header.Name, "Monarch");
  EXPECT_EQ(file.Header.VersionMajor, 1);
  EXPECT_EQ(file.Header.VersionMinor, 0);
  EXPECT_EQ(file.Header.Flags, 0xA5A5F00Du);
  EXPECT_EQ(file.Header.EntryCount, 3u);
  EXPECT_EQ(file.Header.ModelScale, 130);
  EXPECT_EQ(file.Header.HasAlphaMap, 1);
  EXPECT_EQ(file.Entries[1].Kind, 7u);
  EXPECT_EQ(file.Entries[2].TransparencyMode, 2u);

  // Entries are read from their offsets, in any order.
  char data[5] = {};
  ASSERT_TRUE(file.SelectEntry(2));
  // Read adds no terminating zero; the zero-filled array supplies it for the string comparison.
  ASSERT_TRUE(file.Read(data, 3));
  EXPECT_STREQ(data, "tex");
  ASSERT_TRUE(file.SelectEntry(0));
  ASSERT_TRUE(file.Read(data, 3));
  EXPECT_STREQ(data, "mod");

  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Entries);
  // With the table released, selecting must be refused before any entry is looked up.
  EXPECT_FALSE(file.SelectEntry(0));
}

TEST(BflyFile, RefusesInvalidFilesWithTheirReason) {
  const Bytes valid = BflyBytes(ThreeEntries());
  // Each row edits its own copy of the valid file, so one fault cannot hide another. Byte 43
  // belongs to the magic, 44 is the minor version, 45 the major, 52 to 55 the entry count and 60
  // to 63 the table offset, low byte first. The count row therefore claims 0x0FFFFFFF, or
  // 268,435,455 entries. The two length rows show that the stored size must match exactly, in both
  // directions.
  auto edited = [&](void (*edit)(Bytes&)) {
    Bytes b = valid;
    edit(b);
    return b;
  };
  struct Row {
    const char* name;
    Bytes bytes;
    BflyError error;
  };
  const Row rows[] = {
      {"empty file", {}, BflyError::ShortHeader},
      {"67-byte header", Bytes(valid.begin(), valid.begin() + 67), BflyError::ShortHeader},
      {"magic in lower case", edited([](Bytes& b) { b[43] = 'y'; }), BflyError::Magic},
      {"one byte appended", edited([](Bytes& b) { b.push_back(0); }), BflyError::SizeCheck},
      {"one byte removed", edited([](Bytes& b) { b.pop_back(); }), BflyError::SizeCheck},
      {"version 1.1", edited([](Bytes& b) { b[44] = 1; }), BflyError::Version},
      {"version 2.0", edited([](Bytes& b) { b[45] = 2; }), BflyError::Version},
      {"table past the end", edited([](Bytes& b) { b[60] = 0xF0; }), BflyError::EntryTable},
      {"a count too large for the file",
       edited([](Bytes& b) { b[52] = 0xFF; b[53] = 0xFF; b[54] = 0xFF; b[55] = 0x0F; }),
       BflyError::EntryTable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BflyFile file;
    EXPECT_FALSE(OpenBytes(file, row.bytes));
    EXPECT_EQ(file.Error, row.error);
    EXPECT_FALSE(file.IsOpen());
    // A refused file must leave nothing selectable, whichever check turned it down.
    EXPECT_FALSE(file.SelectEntry(0));
  }
  BflyFile missing;
  EXPECT_FALSE(missing.Open(TestTempPath("no-such-file.bfly").c_str()));
  EXPECT_EQ(missing.Error, BflyError::NoFile);
  // A null path is an ordinary failure and must not crash.
  EXPECT_FALSE(missing.Open(nullptr));
}

TEST(BflyFile, AcceptsVersionsUpToOnePointZero) {
  struct Row {
    // Minor comes before major, as in the file. The major number decides first: {255, 0} is 0.255
    // and is accepted, while {1, 1} is 1.1 and is refused.
    uint8_t minor, major;
    bool accepted;
  };
  const Row rows[] = {{0, 0, true}, {7, 0, true},  {255, 0, true}, {0, 1, true},
                      {1, 1, false}, {0, 2, false}, {255, 255, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.major) << "." << int(row.minor));
    TestBfly f = ThreeEntries();
    f.VersionMinor = row.minor;
    f.VersionMajor = row.major;
    BflyFile file;
    EXPECT_EQ(OpenBytes(file, BflyBytes(f)), row.accepted);
  }
}

TEST(BflyFile, NameIsTakenAsStored) {
  TestBfly f = ThreeEntries();
  // The longest name that still leaves room for its zero in the forty-character field.
  f.Name = std::string(39, 'x');
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyBytes(f)));
  EXPECT_EQ(std::string(file.Header.Name), std::string(39, 'x'));

  // Forty characters without their zero are cut to 39, never read past the field.
  f.Name = std::string(40, 'y');
  // The same object is opened again without Close, so the first name must not survive.
  ASSERT_TRUE(OpenBytes(file, BflyBytes(f)));
  EXPECT_EQ(std::string(file.Header.Name), std::string(39, 'y'));
}

TEST(BflyFile, NoEntriesOpensButSelectsNothing) {
  // An empty table is read from wherever the header puts it, past the end of
  // the file included: the seek does not fail and no entry is read.
  for (uint8_t offsetTop : {0x00, 0x01, 0xFF}) {
    SCOPED_TRACE(int(offsetTop));
    Bytes bytes = BflyBytes(TestBfly());
    // This is the top byte of the table offset: 0x01 moves the table past 16 MiB, and 0xFF would
    // make the offset negative if it were read as a signed 32-bit number.
    bytes[63] = offsetTop;
    BflyFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    EXPECT_EQ(file.Header.EntryCount, 0u);
    EXPECT_FALSE(file.SelectEntry(0));
    // Asking for an entry that does not exist is only refused; the failed state is kept for reads
    // that fall short.
    EXPECT_FALSE(file.IsFailed());
  }
}

TEST(BflyFile, OutOfRangeSelectFailsWithoutMoving) {
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyBytes(ThreeEntries())));
  ASSERT_TRUE(file.SelectEntry(1));
  char c = 0;
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'a');
  // 3 equals the entry count and is the first index out of range. INT32_MIN would overflow if it
  // were multiplied by an entry size before the range check.
  EXPECT_FALSE(file.SelectEntry(3));
  EXPECT_FALSE(file.SelectEntry(-1));
  EXPECT_FALSE(file.SelectEntry(INT32_MIN));
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'l');  // still where entry 1 left off
  EXPECT_FALSE(file.IsFailed());
}

TEST(BflyFile, ReadPastTheEndFailsTheFileForGood) {
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyBytes(ThreeEntries())));
  ASSERT_TRUE(file.SelectEntry(2));
  char data[8] = {};
  // Entry 2 holds three bytes and eight are asked for, so the read comes up short.
  EXPECT_FALSE(file.Read(data, sizeof data));
  EXPECT_STREQ(data, "tex");  // what was there is delivered
  EXPECT_TRUE(file.IsFailed());
  // Covers the three valid indices and the one on either side: once the file has failed, even good
  // entries are refused.
  for (int32_t i = -1; i <= 3; ++i) EXPECT_FALSE(file.SelectEntry(i)) << i;
  data[0] = '#';
  EXPECT_FALSE(file.Read(data, 1));
  EXPECT_EQ(data[0], '#');  // a failed file delivers nothing
  // Closing ends the failed state with the file.
  file.Close();
  EXPECT_FALSE(file.IsFailed());
}

TEST(BflyFile, EntryOffsetPastTheEndSelectsButReadsNothing) {
  Bytes b = BflyBytes(ThreeEntries());
  // The offset field starts four bytes into the entry and this is its top byte, giving at least
  // 0x7F000000, or 2,130,706,432. Opening does not check entry offsets, and selecting only seeks,
  // so the first read is what fails the file.
  b[BflyHeaderSize + 4 + 3] = 0x7F;  // entry 0's offset near 2 GiB
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, b));
  EXPECT_TRUE(file.SelectEntry(0));
  char c = '#';
  EXPECT_FALSE(file.Read(&c, 1));
  EXPECT_EQ(c, '#');
  EXPECT_TRUE(file.IsFailed());
}

TEST(BflyFile, ReopeningReplacesTheFirstFile) {
  BflyFile file;
  ASSERT_TRUE(OpenBytes(file, BflyBytes(ThreeEntries()), "first.bfly"));
  TestBfly other;
  other.Name = "Other";
  // No Close comes between the two opens. The second file has no entries, so a count of 3
  // afterwards would mean that the first header was still in place.
  ASSERT_TRUE(OpenBytes(file, BflyBytes(other), "second.bfly"));
  EXPECT_STREQ(file.Header.Name, "Other");
  EXPECT_EQ(file.Header.EntryCount, 0u);
}

}  // namespace
