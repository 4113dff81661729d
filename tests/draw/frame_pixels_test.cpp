// Whole frames of the module, in process, with a fixed random seed and time
// step: the shipped species over a shipped picture, 20 and 100 butterflies
// with shadows and 100 without, compared with frames kept in
// tests/draw/frames. Any change to how butterflies and shadows are drawn
// must leave every pixel as it was, up to the GL driver's rounding.
//
// GOSSAMIRE_WRITE_FRAMES=1 writes the frames into the source tree instead (for
// a deliberate change of the picture, never to make a failing draw pass).
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "platform/gl.h"
#include "settings/settings.h"
#include "support/headless_gl/headless_gl.h"

namespace {

constexpr int Width = 200, Height = 150;
constexpr double Step = 0.05;

struct Case {
  const char* Name;
  int32_t Butterflies;
  bool Shadows;
  std::vector<int> Frames;  // frame numbers to compare, ascending
};

// Set-up as the host runs it, with the settings this case needs and the seed
// fixed once the backdrop is loaded (the swarm draws every random value).
void SetUpModule(const Case& c) {
  SetupStage = 0;
  SetupDone = false;
  GrabDelay = 0;
  EngineInfo.Width = Width;
  EngineInfo.Height = Height;
  RunSetupStage();
  Settings.BGType = 2;
  std::snprintf(Settings.BGPath, sizeof Settings.BGPath, "%s/garden.jpg", GOSSAMIRE_BACKDROPS_DIR);
  std::snprintf(Settings.BFlyPath, sizeof Settings.BFlyPath, "%s/", GOSSAMIRE_SPECIES_DIR);
  Settings.MaxBFly = c.Butterflies;
  Settings.WantShadow = c.Shadows;
  Settings.MixBFly = 0;
  while (SetupStage < 3) RunSetupStage();
  RandomSeed(20250611);
  while (!RunSetupStage()) {
  }
}

std::vector<uint8_t> DrawOneFrame(const HeadlessGl& gl) {
  RecordTimeStep(Step);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFrame();
  glFinish();
  std::vector<uint8_t> rgba(static_cast<size_t>(Width) * Height * 4);
  HeadlessGlReadTopDown(gl, rgba.data());
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(Width) * Height * 3);
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  return rgb;
}

std::string KeptPath(const Case& c, int frame) {
  return std::string(GOSSAMIRE_FRAMES_DIR) + "/" + c.Name + "-" + std::to_string(frame) + ".png";
}

// Pixels whose largest channel difference exceeds a rounding step, and the
// largest difference of all.
struct Difference {
  int Pixels = 0;
  int Largest = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (size_t p = 0; p + 2 < a.size(); p += 3) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[p + k] - b[p + k]));
    if (worst > 2) ++d.Pixels;
    d.Largest = std::max(d.Largest, worst);
  }
  return d;
}

// Runs one case from a fresh set-up and compares (or writes) its frames.
void RunCase(const HeadlessGl& gl, const Case& c) {
  SCOPED_TRACE(c.Name);
  SetUpModule(c);
  const bool write = std::getenv("GOSSAMIRE_WRITE_FRAMES") != nullptr;
  size_t next = 0;
  for (int frame = 1; next < c.Frames.size(); ++frame) {
    const std::vector<uint8_t> shot = DrawOneFrame(gl);
    if (frame != c.Frames[next]) continue;
    ++next;
    SCOPED_TRACE("frame " + std::to_string(frame));
    const std::string path = KeptPath(c, frame);
    if (write) {
      ASSERT_TRUE(stbi_write_png(path.c_str(), Width, Height, 3, shot.data(), Width * 3)) << path;
      continue;
    }
    int w = 0, h = 0, channels = 0;
    uint8_t* kept = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(kept, nullptr) << path;
    const std::vector<uint8_t> expected(kept, kept + static_cast<size_t>(w) * h * 3);
    stbi_image_free(kept);
    ASSERT_EQ(w, Width);
    ASSERT_EQ(h, Height);
    const Difference d = Compare(shot, expected);
    // The driver may round an edge differently; a frame drawn differently
    // moves whole butterflies or shadows, hundreds of pixels.
    EXPECT_LE(d.Pixels, 3) << "largest channel difference " << d.Largest;
  }
  TearDown();
}

TEST(FramePixels, MatchKeptFramesWithAFixedSeed) {
  HeadlessGl gl;
  char error[256];
  ASSERT_TRUE(HeadlessGlCreate(Width, Height, &gl, error, sizeof error)) << error;
  const Case cases[] = {
      {"b20-shadows", 20, true, {40, 300}},
      {"b100-shadows", 100, true, {40, 300}},
      {"b100-plain", 100, false, {300}},
  };
  for (const Case& c : cases) RunCase(gl, c);
  HeadlessGlDestroy(&gl);
}

}  // namespace
