// Offscreen runs written as one animated picture (--out FILE.webp or .gif),
// decoded back with libwebp's animation decoder and stb_image.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <unistd.h>
#include <webp/demux.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/common/options.h"
#include "tests/support/temp_folder.h"
#include "tests/support/process.h"

namespace {

const std::string Host = GOSSAMIRE_HOST_PATH;
const std::string FakeModule = GOSSAMIRE_FAKE_MODULE_PATH;

struct Frame {
  int EndMs = 0;              // when the frame ends, from the start
  std::vector<uint8_t> Rgba;  // top row first
};

struct Animation {
  int Width = 0, Height = 0;
  int LoopCount = -1;
  std::vector<Frame> Frames;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DecodeWebp(const std::string& path, Animation* animation) {
  const std::string bytes = ReadAll(path);
  WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return false;
  WebPAnimInfo info;
  bool ok = WebPAnimDecoderGetInfo(decoder, &info);
  if (ok) {
    animation->Width = static_cast<int>(info.canvas_width);
    animation->Height = static_cast<int>(info.canvas_height);
    animation->LoopCount = static_cast<int>(info.loop_count);
    const size_t size = static_cast<size_t>(animation->Width) * animation->Height * 4;
    while (ok && WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* pixels = nullptr;
      Frame frame;
      ok = WebPAnimDecoderGetNext(decoder, &pixels, &frame.EndMs);
      if (ok) frame.Rgba.assign(pixels, pixels + size);
      animation->Frames.push_back(std::move(frame));
    }
  }
  WebPAnimDecoderDelete(decoder);
  return ok;
}

bool DecodeGif(const std::string& path, Animation* animation) {
  const std::string bytes = ReadAll(path);
  int* delays = nullptr;
  int width = 0, height = 0, frames = 0, channels = 0;
  stbi_uc* pixels = stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &delays, &width,
                                              &height, &frames, &channels, 4);
  if (!pixels) return false;
  animation->Width = width;
  animation->Height = height;
  const size_t size = static_cast<size_t>(width) * height * 4;
  int end = 0;
  for (int i = 0; i < frames; ++i) {
    end += delays[i];
    animation->Frames.push_back({end, std::vector<uint8_t>(pixels + i * size,
                                                           pixels + (i + 1) * size)});
  }
  stbi_image_free(pixels);
  free(delays);
  return true;
}

bool Near(const uint8_t* rgba, int r, int g, int b, int tolerance) {
  return std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance &&
         std::abs(rgba[2] - b) <= tolerance;
}

// The fake module paints the top half of every frame red over the host's
// black clear; each frame must show that, the right way up.
void ExpectFakeFrames(const Animation& animation, int tolerance) {
  ASSERT_EQ(animation.Width, 32);
  ASSERT_EQ(animation.Height, 24);
  ASSERT_FALSE(animation.Frames.empty());
  for (const Frame& frame : animation.Frames) {
    SCOPED_TRACE(frame.EndMs);
    EXPECT_TRUE(Near(&frame.Rgba[(2 * 32 + 5) * 4], 255, 0, 0, tolerance));
    EXPECT_TRUE(Near(&frame.Rgba[(21 * 32 + 5) * 4], 0, 0, 0, tolerance));
  }
}

TEST(AnimatedOutput, WebpAndGifHoldTheRunUprightWithItsTiming) {
  TempFolder dir;
  for (const char* name : {"run.webp", "run.gif"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.Folder() + "" + name;
    const ProcessResult r =
        RunProcess(Host, {"--module", FakeModule, "--offscreen", "--size", "32x24", "--frames",
                          "5", "--step", "0.04", "--out", out},
                   {{"DISPLAY", ""}});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("gossamire: wrote " + out + " (5 frames)"), std::string::npos) << r.Out;
    Animation animation;
    const bool webp = std::string(name).find(".webp") != std::string::npos;
    ASSERT_TRUE(webp ? DecodeWebp(out, &animation) : DecodeGif(out, &animation));
    ExpectFakeFrames(animation, webp ? 24 : 2);
    if (webp) {
      // Frames that repeat the one before only lengthen it: the fake's five
      // equal frames make one still picture.
      EXPECT_EQ(animation.Frames.size(), 1u);
    } else {
      // A GIF keeps every frame, each for its 4 hundredths of a second.
      ASSERT_EQ(animation.Frames.size(), 5u);
      for (size_t i = 0; i < 5; ++i) EXPECT_EQ(animation.Frames[i].EndMs, 40 * (int(i) + 1));
    }
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
  }
}

// The mean difference of two RGBA frames per channel.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 != 3) sum += std::abs(a[i] - b[i]);
  }
  return sum / (a.size() / 4 * 3);
}

// A fresh machine: no settings store, no pictures, no wallpapers; the real
// module with its shipped species and backdrops.
TEST(AnimatedOutput, AFreshMachinesRunShowsButterfliesMovingOverAPicture) {
  TempFolder dir;
  const std::string home = dir.Folder() + "home";
  std::filesystem::create_directories(home);
  const std::string out = dir.Folder() + "saver.webp";
  const ProcessResult r = RunProcess(
      Host, {"--size", "320x180", "--frames", "90", "--step", "0.1", "--every", "45", "--out", out},
      {{"DISPLAY", ""},
       {"HOME", home},
       {"XDG_CONFIG_HOME", home + "/.config"},
       {"XDG_DATA_DIRS", dir.Folder() + "no-data"},
       {"GOSSAMIRE_REGISTRY", dir.Folder() + "store.reg"}},
      240);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.Folder() + "store.reg"));  // nothing saved

  Animation animation;
  ASSERT_TRUE(DecodeWebp(out, &animation));
  EXPECT_EQ(animation.Width, 320);
  EXPECT_EQ(animation.Height, 180);
  ASSERT_GT(animation.Frames.size(), 1u);  // something moves
  EXPECT_EQ(animation.LoopCount, 0);        // forever
  EXPECT_EQ(animation.Frames.back().EndMs, 9000);

  // The first frame is a picture: light and shade, no white page.
  const std::vector<uint8_t>& first = animation.Frames.front().Rgba;
  double sum = 0, squares = 0;
  for (size_t i = 0; i < first.size(); i += 4) {
    const double luma = 0.299 * first[i] + 0.587 * first[i + 1] + 0.114 * first[i + 2];
    sum += luma;
    squares += luma * luma;
  }
  const double pixels = first.size() / 4.0;
  const double mean = sum / pixels;
  EXPECT_LT(mean, 235.0);
  EXPECT_GT(std::sqrt(squares / pixels - mean * mean), 5.0);

  // Butterflies over a still picture: the last frame differs from the first
  // in some places, and only in a small part of the picture.
  const std::vector<uint8_t>& last = animation.Frames.back().Rgba;
  size_t changed = 0;
  for (size_t i = 0; i < first.size(); i += 4) {
    if (!Near(&last[i], first[i], first[i + 1], first[i + 2], 40)) ++changed;
  }
  EXPECT_GT(changed, 20u);
  EXPECT_LT(changed, static_cast<size_t>(pixels * 0.3));

  // The numbered stills (PNG, beside the animation) match the animation's
  // frames at their times: frame 45 ends at 4.5 s.
  for (int still : {45, 90}) {
    SCOPED_TRACE(still);
    char name[64];
    snprintf(name, sizeof name, "/saver-%06d.png", still);
    int width = 0, height = 0, channels = 0;
    stbi_uc* png = stbi_load((dir.Path().string() + name).c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr);
    const std::vector<uint8_t> rgba(png, png + static_cast<size_t>(width) * height * 4);
    stbi_image_free(png);
    const Frame* shown = nullptr;
    for (const Frame& frame : animation.Frames) {
      if (frame.EndMs >= still * 100) {
        shown = &frame;
        break;
      }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(MeanDifference(shown->Rgba, rgba), 4.0);
  }
}

struct OptionRow {
  std::vector<const char*> Args;
  bool Valid;
  std::string Out, Animation;  // as parsed, or the error's start
};

TEST(AnimatedOutput, OptionsTakeWebpAndGifBesideAPng) {
  const OptionRow rows[] = {
      {{"--out", "a.webp"}, true, "", "a.webp"},
      {{"--out", "A.GIF"}, true, "", "A.GIF"},
      {{"--out", "a.png", "--out", "b.webp"}, true, "a.png", "b.webp"},
      {{"--out", "b.webp", "--every", "10"}, true, "", "b.webp"},
      {{"--out", "a.jpg"}, false, "bad output file 'a.jpg' (want a name ending in .png, .webp or .gif)", ""},
      {{"--out", ".webp"}, false, "bad output file", ""},
      {{"--window", "--out", "a.webp"}, false, "--out and --every need --offscreen", ""},
  };
  for (const OptionRow& row : rows) {
    std::vector<const char*> args = {"gossamire"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    SCOPED_TRACE(args.size() > 2 ? std::string(args[1]) + " " + args[2] : "");
    HostOptions options;
    std::string error;
    const bool parsed =
        ParseHostOptions(static_cast<int>(args.size()), args.data(), false, &options, &error);
    ASSERT_EQ(parsed, row.Valid) << error;
    if (row.Valid) {
      EXPECT_EQ(options.Out, row.Out);
      EXPECT_EQ(options.Animation, row.Animation);
    } else {
      EXPECT_EQ(error.rfind(row.Out, 0), 0u) << error;
    }
  }
}

}  // namespace
