// Picture files into the backdrop texture and onto the frame, through a
// real headless GL context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "backdrop/backdrop.h"
#include "platform/gl.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/backdrop/backdrop_support.h"
#include "tests/support/gl_trace.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int FrameWidth = 256;
constexpr int FrameHeight = 192;

class PictureTest : public ::testing::Test {
 protected:
  // The context is made once and shared by the suite's tests, so GL state carries over from one
  // test to the next.
  static void SetUpTestSuite() {
    char error[256];
    ASSERT_TRUE(HeadlessGlCreate(FrameWidth, FrameHeight, &gl_, error, sizeof error)) << error;
  }
  static void TearDownTestSuite() { HeadlessGlDestroy(&gl_); }
  // The global may still hold a name from the previous test, even the made-up 7 used below. Zero
  // makes each test start without a texture to replace.
  void SetUp() override { BackdropTexture = 0; }
  // Writes a quadrant picture into the folder and returns its path.
  std::string Quadrants(FileFormat format, int width, int height, const std::string& stem = "p") {
    // Stem and format alone make the name, so a second size in the same format reuses the path.
    const std::string path = folder_.File(stem + "." + FormatName(format));
    EXPECT_TRUE(WritePicture(path, format, QuadrantPicture(width, height), width, height));
    return path;
  }
  // Loads the path and expects the quadrants in the texture.
  void ExpectQuadrantTexture(int tolerance) {
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_NE(BackdropTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, BackdropTexture);
    int width = 0, height = 0;
    const std::vector<uint8_t> texels = ReadBoundTexture(&width, &height);
    ASSERT_EQ(width, 512);
    ASSERT_EQ(height, 512);
    for (size_t i = 3; i < texels.size(); i += 4) ASSERT_EQ(texels[i], 255) << "texel " << i / 4;
    // Texture row 0 is the picture's bottom row.
    auto at = [&](int x, int row) { return &texels[(static_cast<size_t>(row) * 512 + x) * 4]; };
    // The samples lie 64 texels in from the edges (447 = 511 - 64), far from the middle seams
    // where scaling blends colours. Row 447 is near the picture's top, hence red and green there.
    EXPECT_TRUE(Near(at(64, 447), Red, tolerance)) << Describe(at(64, 447));
    EXPECT_TRUE(Near(at(447, 447), Green, tolerance)) << Describe(at(447, 447));
    EXPECT_TRUE(Near(at(64, 64), Blue, tolerance)) << Describe(at(64, 64));
    EXPECT_TRUE(Near(at(447, 64), White, tolerance)) << Describe(at(447, 64));
  }
  // Draws the backdrop and expects the quadrants over the whole frame, the
  // picture's top-left corner at the frame's top-left.
  void ExpectQuadrantFrame(int tolerance) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // White leaves texture colours unchanged under GL's default modulation. Texturing is enabled
    // here because DrawBackdrop does not do it, as its call list in the last test shows.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    DrawBackdrop(FrameWidth, FrameHeight);
    std::vector<uint8_t> frame(FrameWidth * FrameHeight * 4);
    HeadlessGlReadTopDown(gl_, frame.data());
    auto at = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * FrameWidth + x) * 4]; };
    const int right = FrameWidth - 1, bottom = FrameHeight - 1;
    // Each quadrant is checked at its outermost pixel, which a quad one pixel short would leave
    // black, and again 32 by 24 pixels in, an eighth of the frame each way. Here y = 0 is the top
    // row, the reverse of the texture's rows.
    const struct {
      int X, Y;
      Rgb Colour;
    } samples[] = {{0, 0, Red},        {32, 24, Red},          {right, 0, Green},
                   {right - 32, 24, Green}, {0, bottom, Blue}, {32, bottom - 24, Blue},
                   {right, bottom, White},  {right - 32, bottom - 24, White}};
    for (const auto& s : samples) {
      EXPECT_TRUE(Near(at(s.X, s.Y), s.Colour, tolerance))
          << "frame (" << s.X << ", " << s.Y << ") " << Describe(at(s.X, s.Y));
    }
  }

  static HeadlessGl gl_;
  TempFolder folder_;
};
HeadlessGl PictureTest::gl_;

TEST_F(PictureTest, EveryFormatAndSizeFillsA512TextureAndTheFrameUpright) {
  const struct {
    FileFormat Format;
    int Width, Height, Tolerance;
  } rows[] = {
      {FileFormat::Png, 1920, 1080, 0}, {FileFormat::Png, 100, 300, 0},
      {FileFormat::Bmp, 100, 300, 0},   {FileFormat::Gif, 100, 300, 0},
      {FileFormat::Webp, 1920, 1080, 0}, {FileFormat::Jpeg, 1920, 1080, 6},
      {FileFormat::Jpeg, 100, 300, 6},
  };
  // 1920x1080 shrinks on both axes and 100x300 grows on both, and neither keeps its proportions in
  // the square texture. Lossy JPEG gets a tolerance of 6; the other formats must match exactly.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << FormatName(row.Format) << " " << row.Width << "x"
                                    << row.Height);
    const std::string path = Quadrants(row.Format, row.Width, row.Height);
    ASSERT_TRUE(LoadBackdropPicture(path.c_str(), BackdropTexture));
    ExpectQuadrantTexture(row.Tolerance);
    ExpectQuadrantFrame(row.Tolerance);
  }
}

TEST_F(PictureTest, UploadSetsOnlyTheFiltersAndLoadingAgainDeletesFirst) {
  const std::string path = Quadrants(FileFormat::Png, 64, 64);
  ASSERT_TRUE(LoadBackdropPicture(path.c_str(), BackdropTexture));
  const uint32_t first = BackdropTexture;
  ASSERT_NE(first, 0u);
  // Clearing here leaves only the second load in the trace, where the delete has to come before
  // the new name is generated.
  GlTraceClear();
  ASSERT_TRUE(LoadBackdropPicture(path.c_str(), BackdropTexture));
  // An extra glTexParameteri, such as one for a wrap mode, would lengthen this list and fail the
  // test.
  EXPECT_EQ(GlTraceFiltered({"glDeleteTextures", "glGenTextures", "glBindTexture",
                             "glTexParameteri", "glTexImage2D"}),
            (Calls{"glDeleteTextures(1)", "glGenTextures(1)",
                   "glBindTexture(GL_TEXTURE_2D, " + std::to_string(BackdropTexture) + ")",
                   "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                   "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                   "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, "
                   "GL_UNSIGNED_BYTE)"}));
  // glGenTextures may hand a deleted name out again. The old name then belongs to the live
  // texture, and the check would fail for no reason.
  if (BackdropTexture != first) {
    EXPECT_FALSE(glIsTexture(first));
  }
}

TEST_F(PictureTest, AFolderGivesOneOfItsPicturesWithOrWithoutTheSeparator) {
  // This is the folder's only picture and so the only possible pick; no seed is needed.
  Quadrants(FileFormat::Jpeg, 200, 100);
  const std::string folder = folder_.Path().string();
  for (const std::string& path : {folder, folder + "/"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(LoadBackdropPicture(path.c_str(), BackdropTexture));
    ExpectQuadrantTexture(6);
  }
}

TEST_F(PictureTest, FailuresLeaveNoTextureBehind) {
  TempFolder empty;
  TempFolder pngOnly;
  // This PNG is a valid picture, so its folder has to fail because a folder pick passes PNG over,
  // not because decoding failed.
  WritePicture(pngOnly.File("a.png"), FileFormat::Png, SolidPicture(8, 8, Red), 8, 8);
  TempFolder broken;
  broken.AddFile("not-a-picture.jpg", "plain text, not a JPEG");
  TempFolder vanished;
  // Listed and picked, but gone when it is opened.
  ASSERT_EQ(symlink((vanished.Path() / "gone").c_str(), vanished.File("gone.jpg").c_str()), 0);
  const std::string notAPicture = broken.File("not-a-picture.jpg");
  const std::string tooLong(300, 'a');
  const struct {
    const char* Name;
    std::string Path;
  } rows[] = {
      {"empty folder", empty.Folder()},
      {"only PNG files", pngOnly.Folder()},
      {"a picked file that does not decode", broken.Folder()},
      {"a file that is no picture, taken as a folder", notAPicture},
      {"a picked file that vanished", vanished.Folder()},
      {"no such folder", empty.Folder() + "missing/"},
      {"a path longer than 259 bytes", tooLong},
  };
  const std::string good = Quadrants(FileFormat::Png, 16, 16);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each row begins with a loaded texture, so the failing call has one to delete. Its name is
    // saved first because that call is expected to zero the global.
    ASSERT_TRUE(LoadBackdropPicture(good.c_str(), BackdropTexture));
    const GLuint old = BackdropTexture;
    EXPECT_FALSE(LoadBackdropPicture(row.Path.c_str(), BackdropTexture));
    // The old texture is gone and no stale name remains to be bound.
    EXPECT_EQ(BackdropTexture, 0u);
    EXPECT_FALSE(glIsTexture(old));
  }
}

TEST_F(PictureTest, AnEmptyPathSearchesTheRootFolder) {
  GlTraceClear();
  // The root holds no pictures here, so nothing loads; the search must not
  // fall on the current directory.
  ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
  // This picture sits in the current directory: if an empty path meant that folder, the load would
  // succeed.
  Quadrants(FileFormat::Jpeg, 16, 16);
  EXPECT_FALSE(LoadBackdropPicture("", BackdropTexture));
  EXPECT_EQ(BackdropTexture, 0u);
  // The working directory belongs to the whole process, so it is not left inside this test's
  // folder.
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(PictureTest, ALongPathIsRefusedNotCutIntoAnother) {
  // A picture whose path is exactly 259 bytes: cutting a longer path to the
  // buffer would load it instead.
  const std::string base = folder_.Path().string();
  // The subtracted parts are two separators and the 8 bytes of pppp.png. With a base of 20 bytes
  // the folder name gets 229: 20 + 1 + 229 + 1 + 8 = 259. The base must stay under 249 bytes.
  const std::string folder = base + "/" + std::string(259 - base.size() - 1 - 1 - 8, 'd');
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/pppp.png";
  ASSERT_EQ(path.size(), 259u);
  ASSERT_TRUE(WritePicture(path, FileFormat::Png, SolidPicture(4, 4, Red), 4, 4));
  // The full-length path has to load, or the refusal after it would prove nothing.
  ASSERT_TRUE(LoadBackdropPicture(path.c_str(), BackdropTexture));
  EXPECT_FALSE(LoadBackdropPicture((path + "-and-more").c_str(), BackdropTexture));
}

TEST_F(PictureTest, BackdropQuadCoversTheAreaWithTheTextureBottomLeftAtTheOrigin) {
  // No picture has to be loaded under 7, since only the recorded calls are compared, not pixels.
  BackdropTexture = 7;
  GlTraceClear();
  DrawBackdrop(1024, 768);
  // The bare prefix takes in all GL calls, so an added or reordered one fails too. Depth test and
  // lighting go off for the quad and come back on after it, and the colour ends white.
  EXPECT_EQ(GlTraceFiltered({"gl"}),
            (Calls{"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                   "glOrtho(0, 1024, 0, 768, -1, 1)", "glMatrixMode(GL_MODELVIEW)",
                   "glLoadIdentity()", "glDisable(GL_DEPTH_TEST)", "glDisable(GL_LIGHTING)",
                   "glBindTexture(GL_TEXTURE_2D, 7)", "glBegin(GL_POLYGON)",
                   "glTexCoord2f(0, 0)", "glVertex3f(0, 0, 0)", "glTexCoord2f(1, 0)",
                   "glVertex3f(1024, 0, 0)", "glTexCoord2f(1, 1)", "glVertex3f(1024, 768, 0)",
                   "glTexCoord2f(0, 1)", "glVertex3f(0, 768, 0)", "glEnd()",
                   "glColor4f(1, 1, 1, 1)", "glEnable(GL_LIGHTING)",
                   "glEnable(GL_DEPTH_TEST)"}));
}

}  // namespace
