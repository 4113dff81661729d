// A species made by `bfly make` flies in the saver: the offscreen host runs
// with it alone over a flat backdrop, and its butterflies are seen whole with
// their wings beating. And a folder of pictures makes one species each.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/picture/picture_decode.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tools/looks/looks.h"

namespace {

const uint8_t Flat[3] = {96, 224, 160};  // a backdrop colour no wing is painted in
constexpr int kWidth = 240, kHeight = 180;
constexpr int kButterflies = 3;

// The shipped peacock drawn from above over a plain grey-brown, as a PNG
// (or a BMP).
bool WritePicture(const std::string& path, std::string* error, bool bmp = false) {
  constexpr int side = 256;
  std::vector<uint8_t> top;
  if (!RenderTopView(std::string(SPECIES_DIR) + "/Peacock.bfly", side, &top, error)) return false;
  std::vector<uint8_t> rgb(size_t(side) * side * 3);
  const uint8_t back[3] = {150, 140, 120};
  for (size_t i = 0; i < size_t(side) * side; ++i) {
    const int a = top[i * 4 + 3];
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8_t((top[i * 4 + c] * a + back[c] * (255 - a)) / 255);
  }
  if (bmp) return stbi_write_bmp(path.c_str(), side, side, 3, rgb.data()) != 0;
  return stbi_write_png(path.c_str(), side, side, 3, rgb.data(), side * 3) != 0;
}

// The flat backdrop as a small 24-bit BMP.
void WriteFlatBmp(const std::string& path) {
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) std::copy(Flat, Flat + 3, &rgb[i]);
  stbi_write_bmp(path.c_str(), 64, 64, 3, rgb.data());
}

// Pixels that differ from the backdrop, one flag a pixel; empty when unread.
std::vector<uint8_t> Drawn(const std::string& png) {
  std::vector<uint8_t> drawn;
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!ReadPictureFile(png.c_str(), &data, &size)) return drawn;
  DecodedPicture p;
  const bool decoded = DecodePicture(data, size, &p);
  std::free(data);
  if (decoded && p.Width == kWidth && p.Height == kHeight) {
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
      const uint8_t* c = p.Rgba + i * 4;
      drawn.push_back(std::abs(c[0] - Flat[0]) + std::abs(c[1] - Flat[1]) + std::abs(c[2] - Flat[2]) > 6);
    }
  }
  FreeDecodedPicture(&p);
  return drawn;
}

// The 8-connected pieces of the drawn mask of at least 4 pixels.
int Pieces(std::vector<uint8_t> drawn) {
  int pieces = 0;
  std::vector<int> stack;
  for (int start = 0; start < kWidth * kHeight; ++start) {
    if (drawn[start] != 1) continue;
    int size = 0;
    drawn[start] = 2;
    stack.push_back(start);
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      const int x = at % kWidth, y = at / kWidth;
      for (int ny = std::max(0, y - 1); ny <= std::min(kHeight - 1, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(kWidth - 1, x + 1); ++nx) {
          const int to = ny * kWidth + nx;
          if (drawn[to] == 1) drawn[to] = 2, stack.push_back(to);
        }
      }
    }
    if (size >= 4) ++pieces;
  }
  return pieces;
}

// Wing strokes seen as dips of the drawn area: the wings raised over the
// back shrink a butterfly seen from above, and within a tenth of a second
// they are open again. Flight alone grows and shrinks a butterfly slowly.
int Strokes(const std::vector<int>& areas) {
  int strokes = 0;
  for (size_t i = 2; i + 3 < areas.size(); ++i) {
    const int before = std::max(areas[i - 2], areas[i - 1]);
    const int after = std::max({areas[i + 1], areas[i + 2], areas[i + 3]});
    const int open = std::min(before, after);
    if (open >= 50 && areas[i] <= 0.75 * open) ++strokes, i += 3;
  }
  return strokes;
}

TEST(BflyMake, TheMadeSpeciesFliesWithItsWingsBeating) {
  TempFolder folder;
  folder.AddFolder("data");
  folder.AddFolder("pictures");
  const std::string picture = folder.Folder() + "garden.png";
  std::string error;
  ASSERT_TRUE(WritePicture(picture, &error)) << error;
  const ProcessResult made = RunProcess(
      BFLY_TOOL, {"make", picture, "--name", "Garden", "-o", folder.Folder() + "data/Garden.bfly"});
  ASSERT_EQ(made.ExitCode, 0) << made.Err;

  WriteFlatBmp(folder.Folder() + "pictures/flat.bmp");
  const std::string registry = folder.Folder() + "settings.reg";
  std::ofstream(registry) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                          << "\"MaxBFly\"=dword:0000000" << kButterflies << "\n"
                          << "\"BFlySize\"=dword:00000064\n"
                          << "\"WantShadow\"=dword:00000000\n"
                          << "\"BGType\"=dword:00000002\n"
                          << "\"BGPath\"=\"" << folder.Folder() << "pictures/\"\n"
                          << "\"BFly Path\"=\"" << folder.Folder() << "data/\"\n";
  const int frames = 600;
  const ProcessResult run = RunProcess(
      GOSSAMIRE_HOST_PATH,
      {"--offscreen", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames",
       std::to_string(frames), "--step", "0.0333", "--every", "1", "--out", folder.Folder() + "f.png"},
      {{"GOSSAMIRE_REGISTRY", registry}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 120);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "") << "the species loads without a message";
  std::vector<int> areas;
  int seen = 0, broken = 0;
  for (int i = 1; i <= frames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f-%06d.png", i);
    const std::vector<uint8_t> drawn = Drawn(folder.Folder() + name);
    ASSERT_EQ(drawn.size(), size_t(kWidth) * kHeight) << name;
    int area = 0;
    for (uint8_t v : drawn) area += v;
    areas.push_back(area);
    if (area < 30) continue;
    ++seen;
    // A whole butterfly is one piece (two where a wing seen edge-on parts
    // from the body); a mesh that comes apart strews pieces or long slivers.
    if (Pieces(drawn) > 2 * kButterflies || area > kWidth * kHeight / 10) ++broken;
  }
  const int strokes = Strokes(areas);
  std::printf("%d frames with butterflies, %d of them broken, %d wing strokes\n", seen, broken,
              strokes);
  // Wings that do not beat give no lift: such a butterfly never flies in.
  EXPECT_GE(seen, 60);
  EXPECT_LE(broken, seen / 20) << "butterflies come apart";
  EXPECT_GE(strokes, 3);
}

TEST(BflyMake, AFolderGivesOneSpeciesPerPictureAndSaysWhyTheRestWereSkipped) {
  TempFolder folder;
  folder.AddFolder("in");
  folder.AddFolder("out");
  const std::string in = folder.Folder() + "in/";
  std::string error;
  ASSERT_TRUE(WritePicture(in + "garden_peacock.png", &error)) << error;
  WriteFlatBmp(in + "blank.bmp");
  std::ofstream(in + "broken.jpg") << "not a picture";
  std::ofstream(in + "notes.txt") << "not a picture either, and not named as one";

  const ProcessResult run = RunProcess(BFLY_TOOL, {"make", in, "-o", folder.Folder() + "out"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* line : {"[1/3] blank.bmp\n", "[2/3] broken.jpg\n", "[3/3] garden_peacock.png\n",
                           "garden_peacock.bfly: \"garden peacock\"", "made 1 of 3 species\n",
                           "skipped:\n  blank.bmp: found no shape", "\n  broken.jpg: "}) {
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << " in\n" << run.Out;
  }
  EXPECT_EQ(run.Out.find("notes.txt"), std::string::npos);
  EXPECT_TRUE(std::ifstream(folder.Folder() + "out/garden_peacock.bfly").good());
  for (const char* none : {"blank.bfly", "broken.bfly", "notes.bfly"}) {
    EXPECT_FALSE(std::ifstream(folder.Folder() + "out/" + none).good()) << none;
  }

  // A folder where nothing could be made is a failure.
  std::remove((in + "garden_peacock.png").c_str());
  EXPECT_EQ(RunProcess(BFLY_TOOL, {"make", in, "-o", folder.Folder() + "out"}).ExitCode, 1);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Two pictures of one name make two species: the second gets a suffix and
// the progress line says so; "made 2 of 2" means two files. The output
// folder is made when it is not there yet.
TEST(BflyMake, TwoPicturesOfOneNameMakeTwoSpecies) {
  TempFolder folder;
  folder.AddFolder("in");
  const std::string in = folder.Folder() + "in/";
  std::string error;
  ASSERT_TRUE(WritePicture(in + "garden.png", &error)) << error;
  ASSERT_TRUE(WritePicture(in + "garden.bmp", &error, true)) << error;
  const std::string out = folder.Folder() + "species";
  const ProcessResult run = RunProcess(BFLY_TOOL, {"make", in, "-o", out});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* line : {"[1/2] garden.bmp\n", "garden.bfly: \"garden\"",
                           "[2/2] garden.png, as garden-2.bfly: garden.bfly is garden.bmp's\n",
                           "garden-2.bfly: \"garden\"", "made 2 of 2 species\n"}) {
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << " in\n" << run.Out;
  }
  EXPECT_TRUE(IsFile(out + "/garden.bfly"));
  EXPECT_TRUE(IsFile(out + "/garden-2.bfly"));
}

// A species already in the output folder survives a write that fails (files
// limited to a few KiB: a write that fails as root too), and nothing
// partial is left beside it.
TEST(BflyMake, AnExistingSpeciesSurvivesAWriteThatFails) {
  TempFolder folder;
  folder.AddFolder("in");
  folder.AddFolder("out");
  const std::string in = folder.Folder() + "in/";
  std::string error;
  ASSERT_TRUE(WritePicture(in + "garden_peacock.png", &error)) << error;
  const std::string species = folder.Folder() + "out/garden_peacock.bfly";
  const std::string older = "the species made last week";
  std::ofstream(species, std::ios::binary) << older;
  const ProcessResult run = RunProcess(
      "/bin/sh", {"-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"", BFLY_TOOL, "make", in,
                  "-o", folder.Folder() + "out"});
  EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("made 0 of 1 species\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("garden_peacock.png: cannot write " + species), std::string::npos)
      << run.Out;
  EXPECT_EQ(ReadText(species), older);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "out")) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "garden_peacock.bfly");
  }
  EXPECT_EQ(entries, 1u);
}

}  // namespace

// The output folder is made with the folders above it that are missing; a
// level that is a file stops it, with the reason, and is left as it was.
TEST(BflyMake, TheOutputFolderIsMadeWithTheFoldersAboveIt) {
  TempFolder folder;
  folder.AddFolder("in");
  folder.AddFile("file", "keep me");
  std::string error;
  ASSERT_TRUE(WritePicture(folder.Folder() + "in/garden.png", &error)) << error;
  const struct {
    const char* Out;
    int ExitCode;
    const char* Says;  // on standard error
  } rows[] = {
      {"species", 0, ""},
      {"deeper/still/species", 0, ""},
      {"deeper/still/species/", 0, ""},
      {"file/species", 1, "file/species is not a folder and cannot be made: "},
      {"file/more/species", 1, "is not a folder and cannot be made: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Out);
    const std::string out = folder.Folder() + row.Out;
    const ProcessResult run = RunProcess(BFLY_TOOL, {"make", folder.Folder() + "in", "-o", out});
    EXPECT_EQ(run.ExitCode, row.ExitCode) << run.Err;
    EXPECT_NE(run.Err.find(row.Says), std::string::npos) << run.Err;
    EXPECT_EQ(IsFile(out + "/garden.bfly"), row.ExitCode == 0);
  }
  EXPECT_EQ(ReadText(folder.Folder() + "file"), "keep me");
}

// Without -o the species go where the saver reads them from, the folder
// made when missing, each named after its picture: the folder "BFly Path"
// names, else, for an installed tool started by its bare name from PATH, the
// user's own species folder.
TEST(BflyMake, WithoutAnOutputTheSpeciesGoIntoTheSaversFolder) {
  const struct {
    const char* Input;  // under the temp folder
    std::vector<std::string> Arguments;
    bool Installed;  // run as an installed copy, else with "BFly Path" set
    const char* Folder;  // where the species goes, under the temp folder
  } rows[] = {
      {"in/garden.png", {"--name", "Garden"}, false, "mine/species/"},
      {"in", {}, false, "mine/species/"},
      {"in/garden.png", {"--name", "Garden"}, true, "home/.local/share/gossamire/BFlyData/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Input) + (row.Installed ? ", installed" : ""));
    TempFolder folder;
    const std::string root = folder.Folder();
    folder.AddFolder("in");
    folder.AddFolder("home");
    std::string error;
    ASSERT_TRUE(WritePicture(root + "in/garden.png", &error)) << error;
    EnvList env = {{"HOME", root + "home"}, {"XDG_DATA_HOME", ""}, {"PATH", root + "bin:/usr/bin:/bin"}};
    if (row.Installed) {
      namespace fs = std::filesystem;
      fs::create_directories(root + "bin");
      fs::create_directories(root + "share/gossamire/BFlyData");
      fs::copy_file(BFLY_TOOL, root + "bin/bfly");
      fs::copy_file(std::string(SPECIES_DIR) + "/Peacock.bfly", root + "share/gossamire/BFlyData/Peacock.bfly");
      env.push_back({"GOSSAMIRE_REGISTRY", root + "none.reg"});
    } else {
      folder.AddFile("store.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                                  "\"BFly Path\"=\"" + root + row.Folder + "\"\n");
      env.push_back({"GOSSAMIRE_REGISTRY", root + "store.reg"});
    }
    std::string command = std::string("exec ") + (row.Installed ? "bfly" : BFLY_TOOL) + " make " +
                          root + row.Input;
    for (const std::string& a : row.Arguments) command += " " + a;
    const ProcessResult run = RunProcess("/bin/sh", {"-c", command}, env);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string made = root + row.Folder + "garden.bfly";
    EXPECT_TRUE(IsFile(made)) << run.Out;
    EXPECT_NE(run.Out.find(made), std::string::npos) << run.Out;
  }
}
