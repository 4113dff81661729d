// The one bounded reader of regular files. This test program plays the host
// by exporting the stop hook, which the reader asks between two reads: the
// hook also changes the file there, so a file that grows or shrinks while it
// is read is tested without any race.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/system/bounded_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs a bounded reader against ordinary files, FIFOs, links, devices and kernel files, and checks
// the status, the bytes and the buffer it hands back. Many tests go through Read, which packs the
// reader's out-parameters into a Result. A test steers the reading through the shared variables
// here: it sets the answer and the callback, and the exported hook counts its calls. SetUp puts
// all three back before each test, so a test installs its callback after that and before it reads.
int32_t StopAnswer = 0;
int HookCalls = 0;
void (*BetweenReads)() = nullptr;

}  // namespace

// The count goes up before the callback runs, so a callback sees 1 during the first call; GrowOnce
// and ShrinkOnce rely on this to act once. C linkage and default visibility keep the plain name
// findable from outside this program's own objects.
extern "C" __attribute__((visibility("default"))) int32_t GossamireHostInterrupted() {
  ++HookCalls;
  if (BetweenReads) BetweenReads();
  return StopAnswer;
}

namespace {

namespace fs = std::filesystem;

// Far beyond what one read asks for, so that reading it takes several.
constexpr size_t LargeFile = 600 * 1024;

// Repeats the 23 letters a to w: index 22 gives 'w' and index 23 gives 'a' again. Since 23 divides
// no power of two, a lost or misplaced block shows up: dropping 4096 bytes shifts the letters
// after it by two (4096 % 23 = 2).
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

struct Result {
  FileRead Status;
  std::string Bytes;
  // Tells only whether the data pointer came back null; the size plays no part in it.
  bool NullWhenEmpty;
};

// Both out-parameters start with values no reader would return, so one that leaves them untouched
// on failure can't pass for one that sets a null pointer.
Result Read(const std::string& path, size_t limit) {
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  size_t size = 1;
  const FileRead status = ReadBoundedFile(path.c_str(), limit, &data, &size);
  // The bytes are copied by count, before the buffer is freed, so zero bytes inside a file
  // survive.
  Result result{status, data ? std::string(reinterpret_cast<char*>(data), size) : "", !data};
  std::free(data);
  return result;
}

class BoundedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    StopAnswer = 0;
    HookCalls = 0;
    BetweenReads = nullptr;
    alarm(30);  // a read that waits ends the test program
  }
  void TearDown() override {
    // Cancels the pending alarm, which would otherwise go off during a later test.
    alarm(0);
    BetweenReads = nullptr;
    StopAnswer = 0;
  }
  TempFolder temp_;
};

TEST_F(BoundedFile, ReadsOnlyRegularFilesWithinTheLimit) {
  const std::string small = Pattern(1000), large = Pattern(LargeFile);
  temp_.AddFile("small", small);
  temp_.AddFile("large", large);
  temp_.AddFile("empty", "");
  temp_.AddFolder("folder");
  // A plain blocking open for reading would wait here until a writer came, so the row passes only
  // if the reader avoids that wait.
  ASSERT_EQ(mkfifo(temp_.File("fifo").c_str(), 0600), 0);
  fs::create_symlink(temp_.File("small"), temp_.File("link"));
  fs::create_symlink(temp_.File("gone"), temp_.File("dangling"));
  fs::create_symlink("/dev/zero", temp_.File("zero"));
  // The limit is inclusive: 1000 bytes pass with a limit of 1000 and are TooLarge with 999, and
  // then no bytes come back at all.
  const struct {
    const char* Name;
    std::string Path;
    size_t Limit;
    FileRead Status;
    std::string Bytes;
  } rows[] = {
      {"a small file", temp_.File("small"), 4096, FileRead::Read, small},
      {"a file of exactly the limit", temp_.File("small"), 1000, FileRead::Read, small},
      {"a file one byte over the limit", temp_.File("small"), 999, FileRead::TooLarge, ""},
      {"a file that takes several reads", temp_.File("large"), LargeFile, FileRead::Read, large},
      {"an empty file", temp_.File("empty"), 10, FileRead::Read, ""},
      {"a link to a file", temp_.File("link"), 4096, FileRead::Read, small},
      {"no such file", temp_.File("gone"), 4096, FileRead::Missing, ""},
      {"a dangling link", temp_.File("dangling"), 4096, FileRead::Missing, ""},
      {"no name at all", "", 4096, FileRead::Missing, ""},
      {"a FIFO nobody writes", temp_.File("fifo"), 4096, FileRead::NotRegular, ""},
      {"a folder", temp_.File("folder"), 4096, FileRead::NotRegular, ""},
      {"a device", "/dev/zero", 4096, FileRead::NotRegular, ""},
      {"a link to a device", temp_.File("zero"), 4096, FileRead::NotRegular, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const Result result = Read(row.Path, row.Limit);
    EXPECT_EQ(result.Status, row.Status) << FileReadText(result.Status);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 600 KiB of text.
    EXPECT_TRUE(result.Bytes == row.Bytes);
    // This covers the empty regular file too: its status is Read and its pointer is null, so null
    // alone doesn't mean failure.
    if (row.Bytes.empty()) {
      EXPECT_TRUE(result.NullWhenEmpty);
    }
  }
  // The text form agrees.
  std::string text = "stale";
  EXPECT_EQ(ReadBoundedText(temp_.File("small"), 4096, &text), FileRead::Read);
  EXPECT_TRUE(text == small);
  // The text still holds the small file from the call above, so finding it empty shows that a
  // failed read clears it.
  EXPECT_EQ(ReadBoundedText(temp_.File("fifo"), 4096, &text), FileRead::NotRegular);
  EXPECT_TRUE(text.empty());
}

// A file that says it is empty and holds more (as /proc's do) is read to its
// end, and held to the limit all the same.
TEST_F(BoundedFile, AFileIsReadToItsEndWhateverItsSizeSays) {
  struct stat info;
  ASSERT_EQ(stat("/proc/self/status", &info), 0);
  ASSERT_EQ(info.st_size, 0);
  const Result whole = Read("/proc/self/status", 1 << 20);
  EXPECT_EQ(whole.Status, FileRead::Read);
  EXPECT_NE(whole.Bytes.find("Name:"), std::string::npos);
  // The stated size of 0 fits any limit, so only counting the bytes as they arrive can give
  // TooLarge here.
  EXPECT_EQ(Read("/proc/self/status", 16).Status, FileRead::TooLarge);
}

const char* GrowingPath = nullptr;

// The temporary stream closes at the end of the statement, so the five bytes are in the file
// before the reader goes on.
void GrowOnce() {
  if (HookCalls == 1) std::ofstream(GrowingPath, std::ios::app) << "12345";
}

TEST_F(BoundedFile, AFileThatGrowsWhileReadIsHeldToTheLimit) {
  const std::string path = temp_.File("growing");
  // Borrowed from path, so it holds only while this test's body runs; TearDown then removes the
  // callback that uses it.
  GrowingPath = path.c_str();
  BetweenReads = GrowOnce;
  // Ten bytes at opening fit both limits. With the five appended ones the file has 15, which fits
  // 15 and is one over 14.
  const struct {
    size_t Limit;
    FileRead Status;
    std::string Bytes;
  } rows[] = {
      {15, FileRead::Read, "abcdefghij12345"},
      {14, FileRead::TooLarge, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Limit);
    // The row before left the file longer, so it starts again at ten bytes, and the count at 0
    // lets GrowOnce act again.
    temp_.AddFile("growing", "abcdefghij");
    HookCalls = 0;
    const Result result = Read(path, row.Limit);
    EXPECT_EQ(result.Status, row.Status) << FileReadText(result.Status);
    EXPECT_EQ(result.Bytes, row.Bytes);
    // Without a hook call the file would never have grown and the row would prove nothing.
    EXPECT_GE(HookCalls, 1);
  }
}

// ASSERT_EQ returns from the function it stands in, which must therefore be void; a failure ends
// this callback, not the read.
void ShrinkOnce() {
  if (HookCalls == 1) {
    ASSERT_EQ(truncate(GrowingPath, 100), 0);
  }
}

// A file that ends before the size it had when opened is a short read, an
// error: what was read is not the file as it was, nor as it is.
TEST_F(BoundedFile, AFileThatShrinksWhileReadIsAShortRead) {
  const std::string path = temp_.File("shrinking");
  temp_.AddFile("shrinking", Pattern(LargeFile));
  GrowingPath = path.c_str();
  BetweenReads = ShrinkOnce;
  // The limit of 1048576 is above the file's 614400 bytes, so TooLarge can't hide the short read.
  const Result result = Read(path, 1 << 20);
  EXPECT_EQ(result.Status, FileRead::Shrank) << FileReadText(result.Status);
  EXPECT_TRUE(result.NullWhenEmpty);
  ASSERT_EQ(fs::file_size(path), 100u);
}

// sysfs says 4096 bytes and gives a few: a short read too.
TEST_F(BoundedFile, AFileGivingLessThanItsSizeIsAShortRead) {
  const char* path = "/sys/devices/system/cpu/online";
  struct stat info;
  std::string text;
  std::ifstream(path) >> text;
  // Extraction stops before the newline, hence the one added: "0-3" is 3 characters and 4 bytes in
  // the file. A stated size of 4096 is more than 4 and the test goes on; a missing file or a true
  // size skips it.
  if (stat(path, &info) != 0 || static_cast<size_t>(info.st_size) <= text.size() + 1) {
    GTEST_SKIP() << path << " does not say it is larger than it is here";
  }
  EXPECT_EQ(Read(path, 1 << 20).Status, FileRead::Shrank);
}

TEST_F(BoundedFile, AStopSignalEndsTheReadingBetweenTwoReads) {
  temp_.AddFile("small", "abc");
  temp_.AddFile("large", Pattern(LargeFile));
  StopAnswer = 1;
  // Even three bytes, which a single read can take whole, must end as Stopped: the hook's answer
  // counts before the result does.
  for (const char* name : {"small", "large"}) {
    SCOPED_TRACE(name);
    HookCalls = 0;
    const Result result = Read(temp_.File(name), 1 << 20);
    EXPECT_EQ(result.Status, FileRead::Stopped);
    EXPECT_TRUE(result.NullWhenEmpty);
    EXPECT_EQ(HookCalls, 1);  // asked once, after the first read
  }
}

TEST_F(BoundedFile, ADescriptorIsReadFromWhereItIs) {
  temp_.AddFile("file", "0123456789");
  FileRead status;
  struct stat info;
  const int fd = OpenRegularFile(temp_.File("file").c_str(), &status, &info);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(status, FileRead::Read);
  EXPECT_EQ(info.st_size, 10);
  // Opened without blocking, then reading blocks again as usual.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  // Six of the ten bytes are left after offset 4, exactly the limit. The full size of 10 must lead
  // neither to TooLarge nor to Shrank.
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  uint8_t* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(ReadOpenFile(fd, 6, &data, &size), FileRead::Read);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "456789");
  std::free(data);
  close(fd);
}

TEST_F(BoundedFile, OpeningWithoutFollowingALinkRefusesTheLink) {
  temp_.AddFile("file", "x");
  fs::create_symlink(temp_.File("file"), temp_.File("link"));
  FileRead status;
  struct stat info;
  // With O_NOFOLLOW the open itself fails on a link in the last part of the path, so the status is
  // Unreadable and not NotRegular.
  EXPECT_EQ(OpenRegularFile(temp_.File("link").c_str(), &status, &info, O_NOFOLLOW), -1);
  EXPECT_EQ(status, FileRead::Unreadable);
  const int fd = OpenRegularFile(temp_.File("file").c_str(), &status, &info, O_NOFOLLOW);
  EXPECT_GE(fd, 0);
  close(fd);
}

TEST_F(BoundedFile, TheStartOfAFileIsEnoughToTellItsFormat) {
  temp_.AddFile("long", "GIF89a and what follows");
  temp_.AddFile("short", "BM");
  ASSERT_EQ(mkfifo(temp_.File("fifo").c_str(), 0600), 0);
  const struct {
    const char* Name;
    FileRead Status;
    std::string Start;
  } rows[] = {
      {"long", FileRead::Read, "GIF89a and w"},
      {"short", FileRead::Read, "BM"},
      {"fifo", FileRead::NotRegular, ""},
      {"gone", FileRead::Missing, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    uint8_t buffer[12];
    // Larger than the buffer on purpose: a failed read has to set it to 0, or the string below
    // would be built from bytes past the end.
    size_t got = 99;
    // At most the buffer's 12 bytes are taken, "GIF89a and w" from the long file. A file shorter
    // than that is still a Read, with the count telling how much came.
    EXPECT_EQ(ReadFileStart(temp_.File(row.Name).c_str(), buffer, sizeof buffer, &got), row.Status);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), row.Start);
  }
}

}  // namespace
