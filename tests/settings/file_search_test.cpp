/*
 * Checks the wildcard matcher, the platform's folder search and the helpers that list, count and
 * pick matching files, largely by holding one against another. ListAll drives the plain search
 * through its full cycle, first name, next names, close, and its result is the yardstick for the
 * nth-file and several-pattern calls. The fixture's tests run on a temporary folder filled with
 * fixed entries before each test, so counts and orders can be written out literally. The length
 * limits are tested apart from the fixture, on nested folders built to an exact number of bytes.
 */
#include "settings/file_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/wildcard.h"
#include "tests/support/temp_folder.h"

namespace {

// The first call already delivers a name, so the loop stores before it asks for the next. A null
// search means that nothing matched and leaves nothing to close.
std::vector<std::string> ListAll(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  char name[260];
  PlatformFileSearch* search = PlatformFindFirstFile(folder.c_str(), pattern, name);
  if (!search) return names;
  do names.emplace_back(name);
  while (PlatformFindNextFile(search, name));
  PlatformFindClose(search);
  return names;
}

// Starts has one entry per name, so its size is the number of names. Copying them into strings
// lets a list be compared with what ListAll returns.
std::vector<std::string> Names(const MatchingNames& list) {
  std::vector<std::string> names;
  for (size_t n = 0; n < list.Starts.size(); ++n) names.emplace_back(MatchingName(list, n));
  return names;
}

TEST(WildcardMatch, MatchesLikeTheWindowsFileSearch) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A star may have to give up its first fit: in "a*b*c" against "aXbYbZc" the second star must
  // run over "YbZ" to reach the c. A question mark takes exactly one character, so "?.gif" refuses
  // both ".gif" and "ab.gif". "*.*" takes a name without a dot, as Windows does. In the last row
  // the star covers the bytes above 127, and only ASCII letters need their case folded.
  const Row rows[] = {
      {"*.jpg", "photo.jpg", true},     {"*.jpg", "PHOTO.JPG", true},
      {"*.JPG", "photo.jpg", true},     {"*.bfly", "Got-F.BFly", true},
      {"*.jpg", "photo.jpeg", false},   {"*.jpg", "photo.jpg.png", false},
      {"*.jpg", "photojpg", false},     {"*.jpg", ".jpg", true},
      {"*.jpg", "a.b.jpg", true},       {"?.gif", "a.gif", true},
      {"?.gif", "ab.gif", false},       {"?.gif", ".gif", false},
      {"*", ".", true},                 {"*.*", "noextension", true},
      {"a*b*c", "aXbYbZc", true},       {"a*b*c", "aXbYbZ", false},
      {"**.bmp", "x.bmp", true},        {"", "", true},
      {"", "a", false},                 {"a*", "", false},
      {"*.jpg", "\xc3\xa9t\xc3\xa9.JPG", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.name);
    EXPECT_EQ(WildcardMatch(row.pattern, row.name), row.match);
  }
}

// No time is measured. A matcher that retried each star against the others would try the placings
// of eight a's among 200, more than 10^13, before it could report the missing b, and the test
// would not finish.
TEST(WildcardMatch, LongNamesStayFast) {
  const std::string name(200, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*b", name.c_str()));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*a*", name.c_str()));
}

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    // "*.jpg" finds four entries here: three files in mixed case and the folder added below.
    // "a.jpeg" is the near miss that must stay out.
    for (const char* name : {"b.JPG", "a.jpg", "C.jpg", "d.png", "f.gif", "a.jpeg"}) {
      temp.AddFile(name);
    }
    temp.AddFolder("e.jpg");  // a folder that matches counts as well
  }
  TempFolder temp;
};

TEST_F(FileSearchTest, MatchesWithoutRegardToCaseInAStableOrder) {
  // The order is by byte value, not by creation or alphabet: 'C' (0x43) comes before 'a' (0x61),
  // although b.JPG was created first.
  const std::vector<std::string> expected = {"C.jpg", "a.jpg", "b.JPG", "e.jpg"};
  EXPECT_EQ(ListAll(temp.Folder(), "*.jpg"), expected);
  EXPECT_EQ(ListAll(temp.Folder(), "*.JPG"), expected);
  EXPECT_EQ(CountMatchingFiles(temp.Folder().c_str(), "*.jpg"), 4);
  EXPECT_EQ(CountMatchingFiles(temp.Folder().c_str(), "*.gif"), 1);
  EXPECT_EQ(CountMatchingFiles(temp.Folder().c_str(), "*.bmp"), 0);
}

TEST_F(FileSearchTest, FindNthFollowsTheListingOrder) {
  const std::string folder = temp.Folder();
  const std::vector<std::string> listing = ListAll(folder, "*.jpg");
  ASSERT_EQ(listing.size(), 4u);
  char name[260];
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(FindNthMatchingFile(folder.c_str(), name, "*.jpg", n));
    EXPECT_EQ(name, listing[n]);
  }
  // Positions count from zero, so with four matches 3 is the last and 4 is already past the end. A
  // negative position finds nothing instead of the first file.
  EXPECT_FALSE(FindNthMatchingFile(folder.c_str(), name, "*.jpg", 4));
  EXPECT_FALSE(FindNthMatchingFile(folder.c_str(), name, "*.jpg", 5));
  EXPECT_FALSE(FindNthMatchingFile(folder.c_str(), name, "*.jpg", -1));
  EXPECT_FALSE(FindNthMatchingFile(folder.c_str(), name, "*.bmp", 0));
}

// One listing for several patterns gives each pattern what a listing of its
// own gives, in the same order.
TEST_F(FileSearchTest, OneListingForSeveralPatternsMatchesAsOneEach) {
  // This name has ".gif" in the middle only, so "*.gif" must not claim it.
  temp.AddFile("x.gif.jpg");
  temp.AddFile("Z.GIF");
  // A pattern's position in this array is its bit number in `matched`, so reordering the patterns
  // changes the masks expected below.
  const char* const patterns[] = {"*.jpg", "*.gif", "*.bmp", "?.jp*", "*.jpeg"};
  constexpr int count = 5;
  MatchingNames lists[count];
  ListMatchingFiles(temp.Folder().c_str(), patterns, count, lists);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(patterns[i]);
    EXPECT_EQ(Names(lists[i]), ListAll(temp.Folder(), patterns[i]));
  }
  // A name matching two patterns is listed once, with both bits.
  char name[260];
  uint32_t matched = 0;
  PlatformFileSearch* search =
      PlatformFindFirstFileOf(temp.Folder().c_str(), patterns, count, name, &matched);
  ASSERT_NE(search, nullptr);
  std::vector<std::string> names;
  // The map gives the mask by name but would hide a name listed twice, since the second entry
  // overwrites the first. The vector above keeps repeats and order.
  std::map<std::string, uint32_t> bits;
  do {
    names.emplace_back(name);
    bits[name] = matched;
  } while (PlatformFindNextFileOf(search, name, &matched));
  PlatformFindClose(search);
  const std::vector<std::string> expected = {"C.jpg", "Z.GIF", "a.jpeg", "a.jpg",
                                             "b.JPG", "e.jpg", "f.gif", "x.gif.jpg"};
  EXPECT_EQ(names, expected);
  // Patterns 0 and 3 match, which gives 1 + 8 = 9. For a.jpeg it is patterns 3 and 4, 8 + 16 =
  // 0x18.
  EXPECT_EQ(bits["a.jpg"], 0x9u);    // *.jpg and ?.jp*
  EXPECT_EQ(bits["a.jpeg"], 0x18u);  // ?.jp* and *.jpeg
  EXPECT_EQ(bits["x.gif.jpg"], 0x1u);
  EXPECT_EQ(bits["Z.GIF"], 0x2u);
}

TEST_F(FileSearchTest, SeveralPatternsFindNothingWhereNoneMatches) {
  const char* const none[] = {"*.bmp", "*.tif"};
  // Each list starts with one old name, six bytes with its zero, beginning at offset 0. The call
  // must empty the lists, not add to them or leave them alone.
  MatchingNames lists[2] = {{std::string("stale", 6), {0}}, {std::string("stale", 6), {0}}};
  ListMatchingFiles(temp.Folder().c_str(), none, 2, lists);
  EXPECT_TRUE(Names(lists[0]).empty());
  EXPECT_TRUE(Names(lists[1]).empty());
  EXPECT_TRUE(lists[0].Names.empty());
  EXPECT_FALSE(AnyMatchingFile(temp.Folder().c_str(), none, 2));
  const char* const some[] = {"*.bmp", "*.gif"};
  EXPECT_TRUE(AnyMatchingFile(temp.Folder().c_str(), some, 2));
  EXPECT_FALSE(AnyMatchingFile((temp.Folder() + "missing/").c_str(), some, 2));
  // Outside 1 to 32 patterns nothing is listed.
  const char* const many[33] = {"*.jpg"};
  char name[260];
  uint32_t matched = 0;
  EXPECT_EQ(PlatformFindFirstFileOf(temp.Folder().c_str(), many, 0, name, &matched), nullptr);
  // The mask has 32 bits, so a 33rd pattern would have none. All entries of `many` but the first
  // are null, so the count must be refused before the patterns are read.
  EXPECT_EQ(PlatformFindFirstFileOf(temp.Folder().c_str(), many, 33, name, &matched), nullptr);
  EXPECT_FALSE(PlatformFindNextFileOf(nullptr, name, &matched));
}

TEST_F(FileSearchTest, MissingFolderMatchesNothing) {
  const std::string missing = temp.Folder() + "missing/";
  char name[260];
  EXPECT_EQ(CountMatchingFiles(missing.c_str(), "*.jpg"), 0);
  EXPECT_FALSE(FindNthMatchingFile(missing.c_str(), name, "*.jpg", 0));
  EXPECT_EQ(PlatformFindFirstFile(missing.c_str(), "*.jpg", name), nullptr);
  EXPECT_FALSE(PlatformFindNextFile(nullptr, name));
  PlatformFindClose(nullptr);
}

TEST_F(FileSearchTest, EmptyFolderMeansTheCurrentDirectory) {
  char previous[4096];
  // The current directory belongs to the whole process, so it is noted before the change and put
  // back at the end for the tests that follow.
  ASSERT_TRUE(PlatformGetCurrentDirectory(previous, sizeof previous));
  ASSERT_TRUE(PlatformSetCurrentDirectory(temp.Folder().c_str()));
  EXPECT_EQ(CountMatchingFiles("", "*.jpg"), 4);
  ASSERT_TRUE(PlatformSetCurrentDirectory(previous));
}

// Pads the temporary folder with nested folders until the folder, with its
// separator, is exactly `length` bytes long.
std::string FolderOfLength(const TempFolder& temp, size_t length) {
  std::string folder = temp.Path().string();
  while (folder.size() + 1 < length) {
    // The 2 leaves room for the separator before this part and the one added after the loop. From
    // a path of 20 bytes to a length of 254, the parts are 100, 100 and 30 bytes, giving 121, 222
    // and 253, and the last separator makes 254. Parts of at most 100 bytes stay below the usual
    // 255-byte limit for a single name.
    const size_t part = std::min<size_t>(100, length - folder.size() - 2);
    folder += "/" + std::string(part, 'p');
  }
  std::filesystem::create_directories(folder);
  folder += "/";
  return folder;
}

TEST(FileSearchLimits, PathsThatDoNotFitMatchNothing) {
  TempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  // 254 + "*.jpg" = 259 bytes: fits with its zero. "a.jpg" fits, "ab.jpg"
  // would need 260 bytes and is left out rather than cut.
  const std::string fits = FolderOfLength(temp, 254);
  ASSERT_EQ(fits.size(), 254u);
  std::ofstream(fits + "a.jpg") << "x";
  std::ofstream(fits + "ab.jpg") << "x";
  EXPECT_EQ(ListAll(fits, "*.jpg"), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(CountMatchingFiles(fits.c_str(), "*.jpg"), 1);
  // 254 + "**.jpg" = 260 bytes: refused.
  EXPECT_EQ(CountMatchingFiles(fits.c_str(), "**.jpg"), 0);
  // With several patterns, only the one that does not fit matches nothing.
  const char* const patterns[] = {"**.jpg", "*.jpg"};
  MatchingNames lists[2];
  ListMatchingFiles(fits.c_str(), patterns, 2, lists);
  EXPECT_TRUE(Names(lists[0]).empty());
  EXPECT_EQ(Names(lists[1]), std::vector<std::string>{"a.jpg"});

  const std::string tooLong = FolderOfLength(temp, 300);
  ASSERT_EQ(tooLong.size(), 300u);
  // The file really exists, so finding nothing is due to the length of the path and not to an
  // empty folder.
  std::ofstream(tooLong + "a.jpg") << "x";
  char name[260];
  EXPECT_EQ(CountMatchingFiles(tooLong.c_str(), "*.jpg"), 0);
  EXPECT_FALSE(FindNthMatchingFile(tooLong.c_str(), name, "*.jpg", 0));
}

}  // namespace
