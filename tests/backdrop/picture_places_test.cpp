// Where Linux finds backdrop pictures: the default picture folder chosen from
// the user's pictures, the system's wallpapers and the shipped pictures, and
// the shipped pictures themselves.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/system/user_folders.h"
#include "settings/file_search.h"
#include "tests/backdrop/backdrop_support.h"

namespace {

const char* const ShippedNames[] = {"garden.jpg", "meadow.jpg", "sky.jpg", "dusk.jpg"};

std::string Shipped() { return ShippedFolder("Backdrops"); }

// A home folder, a user-dirs file and two system data folders of the test's
// own: HOME, XDG_CONFIG_HOME and XDG_DATA_DIRS point into one temporary folder.
class PicturePlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.Path().string();
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ + "/local:" + root_ + "/share/").c_str(), 1);
  }
  // Creates the folders of a path (relative to the temporary folder) and,
  // when the path names a file, the file.
  void Add(const std::string& path) const {
    const std::filesystem::path full = temp_.Path() / path;
    if (path.back() == '/') {
      std::filesystem::create_directories(full);
      return;
    }
    std::filesystem::create_directories(full.parent_path());
    temp_.AddFile(path);
  }
  std::string Folder(const std::string& relative) const { return root_ + "/" + relative; }

  TempFolder temp_;
  std::string root_;
};

TEST_F(PicturePlaces, DefaultFolderIsTheFirstPlaceThatHoldsPictures) {
  ASSERT_FALSE(Shipped().empty());
  const struct {
    const char* Name;
    std::vector<std::string> Files;  // folders end with '/'
    std::string Chosen;              // relative to the temporary folder; "" = shipped
  } rows[] = {
      {"nothing anywhere", {}, ""},
      {"empty pictures folder", {"home/Pictures/"}, ""},
      {"pictures folder with a picture", {"home/Pictures/cat.jpg"}, "home/Pictures/"},
      {"upper-case ending counts", {"home/Pictures/CAT.BMP"}, "home/Pictures/"},
      {"only PNG and WebP pictures are passed over",
       {"home/Pictures/a.png", "home/Pictures/b.webp", "share/backgrounds/sea.gif"},
       "share/backgrounds/"},
      {"the user's pictures come before the system's",
       {"home/Pictures/cat.jpg", "share/backgrounds/sea.jpg"}, "home/Pictures/"},
      {"user-dirs names the pictures folder",
       {"home/.config/user-dirs.dirs", "home/Bilder/x.jpg", "home/Pictures/y.jpg"},
       "home/Bilder/"},
      {"system wallpapers in a subfolder",
       {"share/backgrounds/aaa/notes.txt", "share/backgrounds/gnome/adwaita.jpg",
        "share/backgrounds/xfce/blue.jpg"},
       "share/backgrounds/gnome/"},
      {"two levels down", {"share/backgrounds/theme/1080p/a.jpg"}, "share/backgrounds/theme/1080p/"},
      {"too deep to look", {"share/backgrounds/a/b/c/d.jpg"}, ""},
      {"hidden folders are passed over", {"share/backgrounds/.cache/a.jpg"}, ""},
      {"the first data folder comes first",
       {"local/backgrounds/mine.jpg", "share/backgrounds/sea.jpg"}, "local/backgrounds/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    std::error_code ignored;
    for (const char* top : {"home", "local", "share"}) {
      std::filesystem::remove_all(temp_.Path() / top, ignored);
    }
    Add("home/");
    for (const std::string& file : row.Files) Add(file);
    if (std::filesystem::exists(temp_.Path() / "home/.config/user-dirs.dirs")) {
      temp_.AddFile("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    }
    const std::string want = row.Chosen.empty() ? Shipped() : Folder(row.Chosen);
    EXPECT_EQ(std::string(PlatformDefaultPictureFolder()), want);
  }
}

TEST(ShippedBackdrops, EveryPictureIsThereDecodesAndIsAPicture) {
  const std::string folder = Shipped();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(CountMatchingFiles(folder.c_str(), "*.jpg"), 4);
  for (const char* name : ShippedNames) {
    SCOPED_TRACE(name);
    const std::string path = folder + name;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Light enough for the shadows, never a white page, and no flat colour.
    double sum = 0, squares = 0;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
      const double luma = 0.299 * rgb[i * 3] + 0.587 * rgb[i * 3 + 1] + 0.114 * rgb[i * 3 + 2];
      sum += luma;
      squares += luma * luma;
    }
    stbi_image_free(rgb);
    const double mean = sum / count;
    const double spread = std::sqrt(squares / count - mean * mean);
    EXPECT_GT(mean, 80.0);
    EXPECT_LT(mean, 230.0);
    EXPECT_GT(spread, 8.0);
    // The module's own decoder takes it too.
    PlatformPicture* picture = PlatformLoadPicture(path.c_str());
    EXPECT_NE(picture, nullptr);
    PlatformReleasePicture(picture);
  }
}

}  // namespace
