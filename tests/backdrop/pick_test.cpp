// Picking a random picture in a folder: three counts and one draw.
#include <gtest/gtest.h>

#include <string>

#include "backdrop/backdrop.h"
#include "base/random.h"
#include "settings/file_search.h"
#include "tests/backdrop/backdrop_support.h"

namespace {

// A seed whose first draw r gives r mod total == wanted.
uint32_t SeedGiving(int wanted, int total) {
  // The loop has no upper bound and ends only on a match, so wanted must be less than total. It
  // leaves the generator one draw past the returned seed, so callers seed again before the pick.
  for (uint32_t seed = 1;; ++seed) {
    RandomSeed(seed);
    if (RandomNext() % total == wanted) return seed;
  }
}

// The value the generator gives after n draws from seed.
int DrawAfter(uint32_t seed, int n) {
  // Reseeding discards the generator's current position, so a caller takes its own next value
  // first. n = 0 returns the seed's first value, n = 1 its second.
  RandomSeed(seed);
  for (int i = 0; i < n; ++i) RandomNext();
  return RandomNext();
}

TEST(PickRandomPicture, OneDrawOverJpgThenGifThenBmp) {
  TempFolder folder;
  for (const char* name : {"b.jpg", "a.jpg", "z.bmp", "x.bmp", "y.bmp", "c.png", "notes.txt"})
    folder.AddFile(name);
  // Linux lists names in byte order.
  const char* expected[] = {"a.jpg", "b.jpg", "x.bmp", "y.bmp", "z.bmp"};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(testing::Message() << "r = " << r);
    // The candidates form one list: two JPGs, no GIF, three BMPs. c.png and notes.txt do not count
    // towards the 5. r = 3 passes the JPGs and leaves 3 - 2 = 1, y.bmp.
    const uint32_t seed = SeedGiving(r, 5);
    RandomSeed(seed);
    char name[260] = "";
    ASSERT_TRUE(PickRandomPicture(folder.Folder().c_str(), name));
    EXPECT_STREQ(name, expected[r]);
    // Exactly one value was drawn.
    const int next = RandomNext();
    EXPECT_EQ(next, DrawAfter(seed, 1));
  }
}

TEST(PickRandomPicture, GifsComeBetweenJpgsAndBmps) {
  TempFolder folder;
  for (const char* name : {"one.jpg", "two.gif", "three.gif", "four.bmp"}) folder.AddFile(name);
  // Byte order puts three.gif before two.gif, as 'h' is less than 'w'.
  const char* expected[] = {"one.jpg", "three.gif", "two.gif", "four.bmp"};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(testing::Message() << "r = " << r);
    RandomSeed(SeedGiving(r, 4));
    char name[260] = "";
    ASSERT_TRUE(PickRandomPicture(folder.Folder().c_str(), name));
    EXPECT_STREQ(name, expected[r]);
  }
}

TEST(PickRandomPicture, NothingToPickDrawsNothing) {
  TempFolder empty, pngOnly;
  pngOnly.AddFile("a.png");
  pngOnly.AddFile("b.png");
  for (const std::string& folder :
       {empty.Folder(), pngOnly.Folder(), empty.Folder() + "missing/"}) {
    SCOPED_TRACE(folder);
    RandomSeed(7);
    char name[260];
    EXPECT_FALSE(PickRandomPicture(folder.c_str(), name));
    const int next = RandomNext();
    // Had the pick drawn a number before finding nothing, next would be the second value from seed
    // 7, not the first.
    EXPECT_EQ(next, DrawAfter(7, 0));
  }
}

TEST(FindNthMatchingFile, TheLastEntryIsCountMinusOne) {
  TempFolder folder;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) folder.AddFile(name);
  const std::string path = folder.Folder();
  const int count = CountMatchingFiles(path.c_str(), "*.jpg");
  ASSERT_EQ(count, 3);
  char name[260] = "";
  ASSERT_TRUE(FindNthMatchingFile(path.c_str(), name, "*.jpg", count - 1));
  EXPECT_STREQ(name, "c.jpg");
  // The index counts from zero, so the count itself is already one past the end.
  EXPECT_FALSE(FindNthMatchingFile(path.c_str(), name, "*.jpg", count));
}

}  // namespace
