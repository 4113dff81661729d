// Picture files are read without blocking, and only when they are regular
// files: a pipe, a device or a folder named like a picture fails at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/picture/picture_format.h"
#include "tests/platform/posix/picture/fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Feeds a good picture, an empty file and several awkward paths to ReadPictureFile and
// IsLocalPictureFile, and compares both with one table of expected outcomes. Each test gets its
// own folder and a 20-second alarm, set in SetUp and cancelled in TearDown. Write puts a file in
// that folder and returns its path, ready to become a row of the table.
class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    // A step that blocks ends the test process instead of hanging it.
    alarm(20);
  }
  void TearDown() override {
    alarm(0);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is used.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  TempFolder temp_;
  // Must stay declared after temp_: members are initialised in declaration order, and this one
  // reads temp_.
  const std::string folder_ = temp_.Path().string();
};

TEST_F(PictureFile, OnlyRegularFilesOfAllowedSizeAreRead) {
  const Bytes png = PngFile(MakeIndexed(4, 4, 4), {PngLayout::Rgba8}).File;
  const std::string good = Write("good.png", png);
  const std::string fifo = folder_ + "/holiday.jpg";
  // Nobody opens the writing end, so a plain blocking open for reading would wait here until the
  // alarm.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = folder_ + "/album.jpg";
  std::filesystem::create_directory(folder);
  const std::string empty = Write("empty.jpg", {});
  const struct {
    const char* Name;
    std::string Path;
    size_t MaxBytes;
    bool Reads;
  } rows[] = {
      {"a regular file", good, MaxPictureFileBytes, true},
      {"a file of exactly the limit", good, png.size(), true},
      {"a file over the limit", good, png.size() - 1, false},
      {"a named pipe", fifo, MaxPictureFileBytes, false},
      {"a folder", folder, MaxPictureFileBytes, false},
      {"a device", "/dev/zero", MaxPictureFileBytes, false},
      {"an empty file", empty, MaxPictureFileBytes, false},
      {"no such file", folder_ + "/gone.jpg", MaxPictureFileBytes, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(ReadPictureFile(row.Path.c_str(), &data, &size, row.MaxBytes), row.Reads);
    if (row.Reads) {
      EXPECT_EQ(Bytes(data, data + size), png);
    } else {
      EXPECT_EQ(data, nullptr);
    }
    std::free(data);
    // The wallpaper check agrees, without blocking either.
    if (row.MaxBytes == MaxPictureFileBytes) {
      EXPECT_EQ(IsLocalPictureFile(row.Path.c_str()), row.Reads);
    }
  }
}

}  // namespace
