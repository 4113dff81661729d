// Every command block of the README says how it is checked, and the blocks
// that run headless are run here as the README shows them, each checked
// against what the README says it gives.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/readme/readme_blocks.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The blocks this file runs, by the name in their marker.
const std::set<std::string> RunNames = {"first-example", "add-to-xscreensaver",
                                        "settings-without-display"};

std::vector<ReadmeBlock> Readme() { return ReadmeBlocks(ReadText(GOSSAMIRE_README)); }

TEST(ReadmeBlocks, FindsIndentedBlocksAndTheirMarkers) {
  const std::string text =
      "Text:\n<!-- readme-test: run one -->\n\n    a --b  # note\n\n    c\nafter\n"
      "\n    unmarked\n";
  const std::vector<ReadmeBlock> blocks = ReadmeBlocks(text);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Line, 4);
  EXPECT_EQ(blocks[0].Marker, "run one");
  EXPECT_EQ(blocks[0].Lines, (std::vector<std::string>{"a --b  # note", "", "c"}));
  EXPECT_EQ(blocks[1].Marker, "");
  EXPECT_EQ(CommandWords(blocks[0].Lines[0]), (std::vector<std::string>{"a", "--b"}));
  EXPECT_EQ(BlockToRun(blocks, "one"), &blocks[0]);
  EXPECT_EQ(BlockToRun(blocks, "two"), nullptr);
}

// A new block in the README must say whether a test runs it or why not.
TEST(ReadmeCommands, EveryBlockIsRunOrSkippedWithAReason) {
  const std::vector<ReadmeBlock> blocks = Readme();
  ASSERT_GT(blocks.size(), 10u) << "README.md not read";
  std::multiset<std::string> run;
  for (const ReadmeBlock& block : blocks) {
    SCOPED_TRACE("README.md:" + std::to_string(block.Line) + ": " + block.Lines[0]);
    if (block.Marker.empty() && block.Lines[0].rfind("--", 0) == 0) continue;  // options, told
    if (block.Marker.rfind("run ", 0) == 0) {
      run.insert(block.Marker.substr(4));
      EXPECT_TRUE(RunNames.count(block.Marker.substr(4))) << "no test runs " << block.Marker;
    } else {
      EXPECT_EQ(block.Marker.rfind("skip: ", 0), 0u) << "no marker \"readme-test: run NAME\" "
                                                        "or \"readme-test: skip: REASON\"";
      EXPECT_GT(block.Marker.size(), 12u) << "a skip needs its reason";
    }
  }
  for (const std::string& name : RunNames) {
    EXPECT_EQ(run.count(name), 1u) << "one block marked \"run " << name << "\"";
  }
}

// The environment of a user on a fresh machine with no display: a home and
// data folders of the test's own, so no picture of this machine's shows.
EnvList FreshUser(const TempFolder& temp) {
  temp.AddFolder("home");
  temp.AddFolder("data");
  return {{"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"HOME", temp.File("home")},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_DATA_DIRS", temp.File("data")},
          {"XDG_PICTURES_DIR", ""},
          {"GOSSAMIRE_REGISTRY", temp.File("out/settings.reg")}};
}

// Runs the words (the host in place of the first) in the folder.
ProcessResult RunHost(const std::string& folder, std::vector<std::string> words,
                      const EnvList& env) {
  std::string script = "cd \"$0\" && exec \"$@\"";
  words[0] = GOSSAMIRE_HOST_PATH;
  words.insert(words.begin(), folder);
  words.insert(words.begin(), script);
  words.insert(words.begin(), "-c");
  return RunProcess("/bin/sh", words, env, 120);
}

std::string ValueAfter(const std::vector<std::string>& words, const std::string& option) {
  const auto at = std::find(words.begin(), words.end(), option);
  return at == words.end() || at + 1 == words.end() ? "" : *(at + 1);
}

struct Picture {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;
};

Picture ReadPng(const std::string& path) {
  Picture picture;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &picture.Width, &picture.Height, &channels, 3);
  if (!data) return {};
  picture.Rgb.assign(data, data + size_t(picture.Width) * picture.Height * 3);
  stbi_image_free(data);
  return picture;
}

// The share of pixels whose colour differs by more than a little in a channel.
double ChangedShare(const Picture& a, const Picture& b) {
  if (a.Rgb.empty() || a.Rgb.size() != b.Rgb.size()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.Rgb.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.Rgb[i + c]) - int(b.Rgb[i + c])) > 16) {
        ++changed;
        break;
      }
    }
  }
  return double(changed) / double(a.Rgb.size() / 3);
}

// The shipped backdrops alone (no butterflies) at the size given, as the host
// draws them: the backdrop the first example can have under its butterflies.
std::vector<Picture> BareBackdrops(const TempFolder& temp, const std::string& size,
                                   const EnvList& freshUser) {
  std::vector<Picture> bare;
  int n = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(GOSSAMIRE_BACKDROPS)) {
    const std::string folder = "bare-" + std::to_string(n++);
    temp.AddFolder(folder);
    fs::copy_file(entry.path(), temp.Path() / folder / entry.path().filename());
    const std::string store = temp.File(folder + ".reg");
    std::ofstream(store) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                            "\"MaxBFly\"=dword:00000000\n\"BGType\"=dword:00000002\n"
                            "\"BGPath\"=\"" + temp.File(folder) + "/\"\n";
    EnvList env = freshUser;
    env.push_back({"GOSSAMIRE_REGISTRY", store});
    const std::string out = temp.File(folder + ".png");
    const ProcessResult run = RunHost(temp.Path().string(),
                                      {"gossamire", "--offscreen", "--size", size, "--frames",
                                       "1", "--out", out}, env);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    bare.push_back(ReadPng(out));
  }
  return bare;
}

// "./scripts/run --offscreen --size WxH --frames N --every K --out out/shot.png":
// the last frame and every K-th, each showing butterflies (unlike every bare
// backdrop) and each unlike the others. The host stands in for ./scripts/run,
// which runs it so after installing and building (tests/install checks both).
TEST(ReadmeCommands, FirstExampleShowsButterfliesInEveryFrame) {
  const std::vector<ReadmeBlock> blocks = Readme();
  const ReadmeBlock* block = BlockToRun(blocks, "first-example");
  ASSERT_NE(block, nullptr);
  const std::vector<std::string> words = CommandWords(block->Lines[0]);
  ASSERT_EQ(words[0], "./scripts/run");
  const int frames = std::atoi(ValueAfter(words, "--frames").c_str());
  const int every = std::atoi(ValueAfter(words, "--every").c_str());
  const std::string out = ValueAfter(words, "--out");
  const std::string size = ValueAfter(words, "--size");
  ASSERT_GT(every, 0);
  ASSERT_EQ(out.substr(0, 4), "out/");
  ASSERT_EQ(out.substr(out.size() - 4), ".png");

  TempFolder temp;
  temp.AddFolder("out");
  const EnvList env = FreshUser(temp);
  const ProcessResult run = RunHost(temp.Path().string(), words, env);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;

  const std::string stem = out.substr(4, out.size() - 8);
  std::vector<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path() / "out")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(stem, 0) == 0 && entry.path().extension() == ".png") written.push_back(name);
  }
  std::sort(written.begin(), written.end());
  ASSERT_EQ(written.size(), size_t(frames / every + 1)) << "the last frame and every K-th";

  const std::vector<Picture> bare = BareBackdrops(temp, size, env);
  ASSERT_FALSE(bare.empty());
  std::vector<Picture> shots;
  for (const std::string& name : written) {
    SCOPED_TRACE(name);
    shots.push_back(ReadPng(temp.File("out/" + name)));
    ASSERT_FALSE(shots.back().Rgb.empty());
    for (const Picture& backdrop : bare) {
      // A butterfly and its shadow change at least 0.05 % of the view (some
      // 460 pixels at 1280x720); a frame of the bare backdrop changes none.
      EXPECT_GT(ChangedShare(shots.back(), backdrop), 0.0005) << "a bare backdrop";
    }
  }
  // Each unlike the others, but the last frame, which is its K-th too.
  char last[32];
  std::snprintf(last, sizeof last, "-%06d.png", frames);
  for (size_t a = 0; a < shots.size(); ++a) {
    for (size_t b = a + 1; b < shots.size(); ++b) {
      if (written[a] == stem + last && written[b] == stem + ".png") continue;
      SCOPED_TRACE(written[a] + " against " + written[b]);
      EXPECT_GT(ChangedShare(shots[a], shots[b]), 0.0005);
    }
  }
}

// "gossamire --add-to-xscreensaver": without a ~/.xscreensaver a file whose
// list is the stock one with Gossamire last; an existing list gains the one
// entry after its last, that line gaining the continuation; again, nothing.
TEST(ReadmeCommands, AddToXScreenSaverWritesWhatTheReadmeSays) {
  const std::vector<ReadmeBlock> blocks = Readme();
  const ReadmeBlock* block = BlockToRun(blocks, "add-to-xscreensaver");
  ASSERT_NE(block, nullptr);
  const std::vector<std::string> words = CommandWords(block->Lines[0]);
  ASSERT_EQ(words, (std::vector<std::string>{"gossamire", "--add-to-xscreensaver"}));
  const std::string stock = ReadText("/etc/X11/app-defaults/XScreenSaver");
  if (stock.find("programs:") == std::string::npos) {
    GTEST_SKIP() << "no XScreenSaver stock list (/etc/X11/app-defaults/XScreenSaver)";
  }
  TempFolder temp;
  const EnvList env = FreshUser(temp);
  const std::string file = temp.File("home/.xscreensaver");
  const std::string entry = "  GL: \t\t\t\tgossamire --root\t\t\t    \\n";

  ProcessResult run = RunHost(temp.Path().string(), words, env);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const std::string made = ReadText(file);
  const size_t gossamire = made.find("gossamire --root");
  ASSERT_NE(gossamire, std::string::npos) << made;
  EXPECT_NE(made.find("programs:"), std::string::npos);
  EXPECT_LT(made.find("GL:"), gossamire) << "stock modes first";
  EXPECT_EQ(made.substr(made.rfind('\n', made.size() - 2) + 1), entry + "\n") << "Gossamire last";

  const std::string list = "mode:\t\tone\nselected:\t1\nprograms:\t\t\t\t\\\n"
                           "  qix -root \\n\\\n  GL: gears -root \\n\n\nother: x\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << list;
  run = RunHost(temp.Path().string(), words, env);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const std::string added = "mode:\t\tone\nselected:\t1\nprograms:\t\t\t\t\\\n"
                            "  qix -root \\n\\\n  GL: gears -root \\n\\\n" + entry +
                            "\n\nother: x\n";
  EXPECT_EQ(ReadText(file), added);
  run = RunHost(temp.Path().string(), words, env);
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadText(file), added) << "run again, it changes nothing";
}

// "build/bin/gossamire --settings" without a display says so and ends.
TEST(ReadmeCommands, SettingsWithoutADisplaySaysSo) {
  const std::vector<ReadmeBlock> blocks = Readme();
  const ReadmeBlock* block = BlockToRun(blocks, "settings-without-display");
  ASSERT_NE(block, nullptr);
  const std::vector<std::string> words = CommandWords(block->Lines[0]);
  ASSERT_EQ(words, (std::vector<std::string>{"build/bin/gossamire", "--settings"}));
  TempFolder temp;
  const ProcessResult run = RunHost(temp.Path().string(), words, FreshUser(temp));
  EXPECT_NE(run.ExitCode, -1) << "ended";
  EXPECT_NE((run.Out + run.Err).find("needs a display"), std::string::npos) << run.Out << run.Err;
}

}  // namespace
