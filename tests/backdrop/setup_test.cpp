// Set-up stage 1's fallback chain from one backdrop source to the next, and
// the frames' screen-grab delay. The sources fail for real: no X display, no
// wallpaper anywhere, empty folders. Set-up state is process-wide, so each
// case sets the stage and the settings it starts from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backdrop/backdrop.h"
#include "base/random.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/backdrop/backdrop_support.h"
#include "tests/support/gl_trace.h"

namespace {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;

class SetupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new TempFolder;
    // A wallpaper store, GNOME and Xfce settings of this test's own: none
    // holds a wallpaper until a case writes one.
    setenv("HOME", home_->Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_->Path() / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_->Path() / ".local/share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_->Path() / "none").c_str(), 1);
    unsetenv("GSETTINGS_SCHEMA_DIR");
    setenv("GOSSAMIRE_REGISTRY", home_->File("registry.reg").c_str(), 1);
    unsetenv("DISPLAY");
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(FrameWidth, FrameHeight, &gl_, error, sizeof error)) << error;
  }
  static void TearDownTestSuite() {
    HeadlessGlDestroy(&gl_);
    delete home_;
  }
  void SetUp() override {
    EngineInfo.Width = FrameWidth;
    EngineInfo.Height = FrameHeight;
    EngineInfo.Window = 0;
    glDeleteTextures(1, &BackdropTexture);
    BackdropTexture = 0;
    GrabDelay = 0;
    SetWallpaper(nullptr);
  }

  // The store's "Wallpaper" value; null removes the whole store.
  static void SetWallpaper(const char* path) {
    std::filesystem::remove(home_->File("registry.reg"));
    if (!path) return;
    PlatformRegistryKey* key = PlatformRegistryCreateForWrite("Control Panel\\Desktop");
    ASSERT_NE(key, nullptr);
    PlatformRegistrySetString(key, "Wallpaper", path);
    PlatformRegistryClose(key);
  }
  // A folder holding one solid picture, or none.
  static std::string PictureFolder(const TempFolder& folder, const Rgb* colour) {
    if (colour) {
      EXPECT_TRUE(WritePicture(folder.File("one.jpg"), FileFormat::Jpeg,
                               SolidPicture(32, 32, *colour), 32, 32));
    }
    return folder.Folder();
  }
  // Runs stage 1 alone with the source and folder given.
  static void RunStageOne(int32_t type, const std::string& folder) {
    Settings.BGType = type;
    std::snprintf(Settings.BGPath, sizeof Settings.BGPath, "%s", folder.c_str());
    SetupStage = 1;
    SetupDone = false;
    RunSetupStage();
    EXPECT_EQ(SetupStage, 2);
  }
  // The backdrop texture's colour at a point given as fractions of its width
  // and height from the bottom-left, or "none" when it holds no picture.
  static std::string BackdropColour(double fx = 0.5, double fy = 0.5) {
    if (BackdropTexture == 0 || !glIsTexture(BackdropTexture)) return "none";
    glBindTexture(GL_TEXTURE_2D, BackdropTexture);
    int width = 0, height = 0;
    const std::vector<uint8_t> texels = ReadBoundTexture(&width, &height);
    if (texels.empty()) return "none";
    const size_t x = static_cast<size_t>(fx * width), row = static_cast<size_t>(fy * height);
    const uint8_t* middle = &texels[(row * width + x) * 4];
    for (const auto& [name, colour] : {std::pair{"red", Red}, std::pair{"green", Green},
                                       std::pair{"blue", Blue}}) {
      if (Near(middle, colour, 8)) return name;
    }
    return "other " + Describe(middle);
  }
  static TempFolder* home_;
  static HeadlessGl gl_;
};
TempFolder* SetupTest::home_ = nullptr;
HeadlessGl SetupTest::gl_;

// Wallpaper red, the folder's picture green; failing sources have neither.
TEST_F(SetupTest, EachSourceFallsBackToTheNext) {
  TempFolder wallpaperFolder;
  const std::string wallpaper = wallpaperFolder.File("wall.bmp");
  ASSERT_TRUE(WritePicture(wallpaper, FileFormat::Bmp, SolidPicture(32, 32, Red), 32, 32));
  TempFolder pictures, empty;
  PictureFolder(pictures, &Green);
  const struct {
    const char* Name;
    int32_t Type;
    bool HasWallpaper;
    std::string Folder;
    int32_t TypeAfter;
    const char* Colour;
  } rows[] = {
      // No display: no grab, the window comes back and the wallpaper is tried.
      {"grab fails, wallpaper shows", 0, true, pictures.Folder(), 1, "red"},
      {"grab and wallpaper fail, folder shows", 0, false, pictures.Folder(), 2, "green"},
      // Every source failed: no picture; frames still draw.
      {"grab, wallpaper and folder fail", 0, false, empty.Folder(), 2, "none"},
      {"wallpaper shows", 1, true, pictures.Folder(), 1, "red"},
      {"no wallpaper, folder shows", 1, false, pictures.Folder(), 2, "green"},
      {"folder shows", 2, true, pictures.Folder(), 2, "green"},
      {"empty folder, wallpaper shows", 2, true, empty.Folder(), 2, "red"},
      {"missing folder, wallpaper shows", 2, true, empty.Folder() + "gone/", 2, "red"},
      {"empty folder and no wallpaper", 2, false, empty.Folder(), 2, "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    SetWallpaper(row.HasWallpaper ? wallpaper.c_str() : nullptr);
    RunStageOne(row.Type, row.Folder);
    EXPECT_EQ(Settings.BGType, row.TypeAfter);
    EXPECT_EQ(BackdropColour(), row.Colour);
  }
}

// The wallpaper source stops at the wallpaper: a wallpaper file that is there
// but does not decode never falls through to the picture folder, although it
// holds one. The backdrop stays without a picture, and no random number is
// drawn for it, so the species and textures drawn later are those of a run
// whose wallpaper had decoded.
TEST_F(SetupTest, AWallpaperThatDoesNotDecodeGivesNoPictureAndDrawsNoNumber) {
  TempFolder wallpaperFolder, pictures;
  PictureFolder(pictures, &Green);
  RandomSeed(1234);
  const int firstDraw = RandomNext();
  for (const char* name : {"broken.jpg", "broken.bmp", "empty.gif"}) {
    SCOPED_TRACE(name);
    const std::string wallpaper = wallpaperFolder.File(name);
    wallpaperFolder.AddFile(name, std::string(name).find("empty") == 0 ? "" : "not a picture");
    SetWallpaper(wallpaper.c_str());
    char read[260] = "";
    ASSERT_TRUE(ReadWallpaperPath(read));
    EXPECT_EQ(std::string(read), wallpaper);
    RandomSeed(1234);
    RunStageOne(1, pictures.Folder());
    EXPECT_EQ(Settings.BGType, 1);
    EXPECT_EQ(BackdropColour(), "none");
    EXPECT_EQ(RandomNext(), firstDraw);
  }
}

// A named pipe, a device or a folder named like a picture is skipped like
// a file that does not decode, at once: opening a pipe for reading would
// otherwise wait for a writer that never comes.
TEST_F(SetupTest, APipeNamedLikeAPictureFallsBackLikeAnUnreadableFile) {
  TempFolder wallpaperFolder;
  const std::string wallpaper = wallpaperFolder.File("wall.bmp");
  ASSERT_TRUE(WritePicture(wallpaper, FileFormat::Bmp, SolidPicture(32, 32, Red), 32, 32));
  TempFolder pipe, broken, folder;
  ASSERT_EQ(mkfifo(pipe.File("holiday.jpg").c_str(), 0600), 0);
  broken.AddFile("holiday.jpg", "not a picture");
  std::filesystem::create_directory(folder.File("holiday.jpg"));
  const struct {
    const char* Name;
    const TempFolder& Folder;
  } rows[] = {{"a named pipe", pipe}, {"a file that does not decode", broken},
              {"a folder", folder}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // A stage that blocks ends the test process instead of hanging it.
    alarm(30);
    // The folder fails, so the wallpaper shows; with no wallpaper, no
    // picture.
    SetWallpaper(wallpaper.c_str());
    RunStageOne(2, row.Folder.Folder());
    EXPECT_EQ(BackdropColour(), "red");
    SetWallpaper(nullptr);
    RunStageOne(2, row.Folder.Folder());
    EXPECT_EQ(BackdropColour(), "none");
    // As the wallpaper itself.
    SetWallpaper(row.Folder.File("holiday.jpg").c_str());
    RunStageOne(1, row.Folder.Folder());
    EXPECT_EQ(BackdropColour(), "none");
    alarm(0);
  }
}

TEST_F(SetupTest, AGrabbedScreenDelaysTheFirstTwoFramesAndBringsTheWindowBackOnTheThird) {
  PrivateXServer server(320, 240, 24);
  ASSERT_TRUE(server.Running());
  ASSERT_TRUE(PaintRootQuadrants());
  TestWindow window(0, 0, 320, 240);
  EngineInfo.Window = window.Id();
  // Stage 0 reads BGType 0 from the settings store and moves the window away.
  TempFolder pictures;
  PictureFolder(pictures, &Green);
  {
    PlatformRegistryKey* key = PlatformRegistryCreateForWrite("Software\\Marrowfen\\Gossamire");
    ASSERT_NE(key, nullptr);
    PlatformRegistrySetDword(key, "BGType", 0);
    PlatformRegistrySetString(key, "BGPath", pictures.Folder().c_str());
    PlatformRegistryClose(key);
  }
  SetupStage = 0;
  SetupDone = false;
  const auto start = std::chrono::steady_clock::now();
  RunSetupStage();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  ASSERT_EQ(Settings.BGType, 0);
  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  // Stage 1 grabs the screen and keeps the window away.
  RunSetupStage();
  EXPECT_EQ(Settings.BGType, 0);
  // The screen's top-left quadrant is red.
  EXPECT_EQ(BackdropColour(0.1, 0.9), "red");
  EXPECT_EQ(BackdropColour(0.1, 0.1), "blue");
  ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
  EXPECT_EQ(x, 320);
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    GlTraceClear();
    DrawFrame();
    EXPECT_TRUE(GlTraceCalls().empty());
    ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
    EXPECT_EQ(x, 320);
  }
  GlTraceClear();
  DrawFrame();
  EXPECT_TRUE(GlTraceContains("glBegin(GL_POLYGON)"));
  ASSERT_TRUE(window.Geometry(&x, &y, &width, &height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  // From then on every frame draws, and the window stays.
  for (int frame = 4; frame <= 6; ++frame) {
    GlTraceClear();
    DrawFrame();
    EXPECT_TRUE(GlTraceContains("glBegin(GL_POLYGON)"));
  }
  EXPECT_EQ(GrabDelay, 4);
}

TEST_F(SetupTest, OtherSourcesDrawFromTheFirstFrame) {
  for (int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    Settings.BGType = type;
    GrabDelay = 0;
    GlTraceClear();
    DrawFrame();
    EXPECT_TRUE(GlTraceContains("glBegin(GL_POLYGON)"));
    EXPECT_EQ(GrabDelay, 0);
  }
}

TEST_F(SetupTest, TeardownDeletesTheBackdropAndLaterFramesDrawNoPicture) {
  TempFolder pictures;
  RunStageOne(2, PictureFolder(pictures, &Green));
  ASSERT_EQ(BackdropColour(), "green");
  const GLuint texture = BackdropTexture;
  GlTraceClear();
  ::TearDown();
  EXPECT_EQ(GlTraceCalls().front(), "glDeleteTextures(1)");
  EXPECT_FALSE(glIsTexture(texture));
  GlTraceClear();
  DrawFrame();
  EXPECT_TRUE(GlTraceContains("glBegin(GL_POLYGON)"));
  EXPECT_TRUE(GlTraceContains("glBindTexture(GL_TEXTURE_2D, 0)"));
}

}  // namespace
