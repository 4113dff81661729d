// The whole module through the offscreen host, with the shipped species over
// a backdrop of one flat colour: after the swarm has flown in, butterflies
// show, and shadows (the backdrop darkened, its hue kept) appear only when
// WantShadow is on.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace {

const uint8_t Flat[3] = {96, 224, 160};  // a backdrop colour no wing is painted in

// A 64 × 64 24-bit BMP of the flat colour.
void WriteFlatBmp(const std::string& path) {
  const uint32_t side = 64, row = side * 3, size = 54 + row * side;
  std::vector<uint8_t> b(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, side);
  put32(22, side);
  b[26] = 1;
  b[28] = 24;
  put32(34, row * side);
  for (uint32_t n = 0; n < side * side; ++n) {
    b[54 + 3 * n] = Flat[2];
    b[55 + 3 * n] = Flat[1];
    b[56 + 3 * n] = Flat[0];
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

struct Counts {
  int Changed = 0;  // differs from the flat backdrop
  int Shadow = 0;   // the backdrop colour darkened: k × Flat with 0.1 < k < 0.95
};

Counts Count(const std::string& png) {
  int w = 0, h = 0, channels = 0;
  uint8_t* p = stbi_load(png.c_str(), &w, &h, &channels, 3);
  Counts c;
  if (!p) return c;
  for (int i = 0; i < w * h; ++i) {
    const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    if (std::abs(r - Flat[0]) + std::abs(g - Flat[1]) + std::abs(b - Flat[2]) <= 3) continue;
    ++c.Changed;
    const double k = g / static_cast<double>(Flat[1]);
    if (k > 0.1 && k < 0.95 && std::abs(r - k * Flat[0]) <= 3 && std::abs(b - k * Flat[2]) <= 3)
      ++c.Shadow;
  }
  stbi_image_free(p);
  return c;
}

// Runs the host offscreen for a simulated half minute with 100
// butterflies and returns the counts of its last frame.
Counts RunSaver(bool shadows) {
  TempFolder folder;
  folder.AddFolder("pictures");
  WriteFlatBmp((folder.Path() / "pictures" / "flat.bmp").string());
  const std::string registry = (folder.Path() / "settings.reg").string();
  std::ofstream(registry) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                          << "\"MaxBFly\"=dword:00000064\n"
                          << "\"WantShadow\"=dword:0000000" << (shadows ? 1 : 0) << "\n"
                          << "\"BGType\"=dword:00000002\n"
                          << "\"BGPath\"=\"" << folder.Folder() << "pictures/\"\n"
                          << "\"BFly Path\"=\"" << GOSSAMIRE_SPECIES_DIR << "/\"\n";
  const std::string out = (folder.Path() / "last.png").string();
  const ProcessResult run = RunProcess(
      GOSSAMIRE_HOST_PATH,
      {"--offscreen", "--size", "320x180", "--frames", "600", "--step", "0.05", "--out", out},
      {{"GOSSAMIRE_REGISTRY", registry}, {"DISPLAY", ""}}, 240);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  return Count(out);
}

TEST(ModuleFrames, ButterfliesShowAndCastShadowsOnlyWhenAskedTo) {
  const Counts with = RunSaver(true);
  const Counts without = RunSaver(false);
  EXPECT_GT(with.Changed, 500);
  EXPECT_GT(without.Changed, 500);
  EXPECT_GT(with.Shadow, 100);
  EXPECT_GT(with.Shadow, 5 * without.Shadow);
}

// A machine with no pictures of its own, no wallpaper and no screen to grab,
// and no settings stored: every value takes its default, and the default
// picture folder (the last place it looks: the shipped pictures) gives the
// backdrop. The first frame is taken before any butterfly has flown in, so it
// is the backdrop alone: one of the shipped pictures, scaled.
TEST(ModuleFrames, DefaultSettingsWithoutPicturesShowAShippedBackdrop) {
  TempFolder home;
  home.AddFolder("data");
  const std::string out = (home.Path() / "first.png").string();
  const ProcessResult run = RunProcess(
      GOSSAMIRE_HOST_PATH, {"--offscreen", "--size", "64x64", "--frames", "1", "--out", out},
      {{"GOSSAMIRE_REGISTRY", (home.Path() / "none.reg").string()},
       {"HOME", home.Path().string()},
       {"XDG_CONFIG_HOME", (home.Path() / ".config").string()},
       {"XDG_DATA_HOME", (home.Path() / "data").string()},
       {"XDG_DATA_DIRS", (home.Path() / "data").string()},
       {"DISPLAY", ""},
       {"WAYLAND_DISPLAY", ""},
       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  int w = 0, h = 0, channels = 0;
  uint8_t* frame = stbi_load(out.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(frame, nullptr);
  const std::vector<uint8_t> shot(frame, frame + w * h * 3);
  stbi_image_free(frame);

  // The shipped picture nearest to the frame in mean colour, and how near.
  double nearest = 1e9;
  for (const char* name : {"garden.jpg", "meadow.jpg", "sky.jpg", "dusk.jpg"}) {
    int pw = 0, ph = 0, pc = 0;
    uint8_t* picture = stbi_load((std::string(GOSSAMIRE_BACKDROPS_DIR) + "/" + name).c_str(),
                                 &pw, &ph, &pc, 3);
    ASSERT_NE(picture, nullptr) << name;
    double distance = 0;
    for (int c = 0; c < 3; ++c) {
      double a = 0, b = 0;
      for (int i = 0; i < w * h; ++i) a += shot[3 * i + c];
      for (int i = 0; i < pw * ph; ++i) b += picture[3 * i + c];
      distance += std::abs(a / (w * h) - b / (pw * ph));
    }
    stbi_image_free(picture);
    nearest = std::min(nearest, distance);
  }
  EXPECT_LT(nearest, 6.0) << "the first frame is none of the shipped pictures";
  // A picture with light and shade, not one flat colour.
  int low = 255, high = 0;
  for (size_t i = 1; i < shot.size(); i += 3) {
    low = std::min<int>(low, shot[i]);
    high = std::max<int>(high, shot[i]);
  }
  EXPECT_GT(high - low, 20);
}

}  // namespace
