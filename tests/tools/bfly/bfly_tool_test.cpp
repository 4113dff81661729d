// The bfly tool end to end: info, pack and unpack on files the test writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/formats/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the tool with the arguments (each already shell-safe) through the
// shell and collects its exit status, standard output and standard error;
// shell commands in before run first (limits, say).
ProcessResult Tool(const std::string& arguments, const std::string& before = "") {
  // The text in before is joined on as it stands, so it must bring its own separator, as
  // SmallFilesOnly does with its last semicolon.
  return RunProcess("/bin/sh", {"-c", before + std::string(BFLY_TOOL) + " " + arguments});
}

// A file that cannot be opened gives empty bytes rather than an error; the refusal test below uses
// that to see that no output was written.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The smallest model that still exercises the joint tree: two wings hang on the body, and the tail
// names a parent that does not exist, which info must report as a root and not refuse. The other
// tests take copies of it and change or damage them.
TestModel WingedModel() {
  TestModel t;
  t.Joints = {{"body", "", {}, {}, {}, {}}, {"wingl", "body", {}, {1, 0, 0}, {}, {}},
              {"wingr", "body", {}, {-1, 0, 0}, {}, {}}, {"tail", "nobody", {}, {}, {}, {}}};
  t.Vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{-1, 0, 0}, 2}};
  t.Triangles = {TestTriangle{}};
  t.Groups = {{"all", {0}, 0}};
  t.Materials = {TestMaterial{}};
  return t;
}

// The tests count on WriteTempFile putting a file of the same name at this path, and write with
// one and read with the other.
std::string Temp(const std::string& name) { return TestTempPath(name); }

// One file holds the cases info tells apart: a model, a colour-key texture, a run-length texture
// with its own alpha, and an entry after the model that is no texture, which is skipped without
// making the file invalid.
TEST(BflyTool, InfoDescribesAValidFile) {
  TestBfly f;
  f.Name = "Peacock";
  f.ModelScale = 120;
  // In a TGA packet byte the high bit marks a run and the low seven bits hold its length less one:
  // 0x83 is a run of 4, which fills the 2 x 2 picture with a single 4-byte pixel.
  Bytes withAlpha = TgaRunLength(2, 2, 32, {0x83, 1, 2, 3, 4});
  withAlpha[17] = 8;  // the descriptor's alpha bits
  // After the bytes come the entry's kind and mode: the second entry, kind 1 and mode 1, is the
  // one expected below as "mode 1 (colour key)".
  f.Entries = {{Ms3dBytes(WingedModel()), 0, 0},
               {TgaSolid(4, 2, 1, 2, 3), 1, 1},
               {withAlpha, 1, 0},
               {{}, 0, 0}};
  const std::string path = WriteTempFile("info.bfly", BflyBytes(f));
  const ProcessResult run = Tool("info " + path);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Each text is searched for on its own, so the order of the tool's lines is not tested.
  for (const char* line : {"name: \"Peacock\"", "version: 1.0", "model scale: 120", "alpha map: no",
                           "entries: 4 (table at 68)",
                           "vertices 3, triangles 1, groups 1, materials 1, joints 4",
                           "mesh: 3 welded vertices, 1 triangles in groups",
                           "joint 1 \"wingl\", parent 0 \"body\"", "joint 0 \"body\", root",
                           "joint 3 \"tail\", root (parent \"nobody\" not found)",
                           "entry 1: texture, TGA uncompressed, 4x2, 24 bits, mode 1 (colour key)",
                           "entry 2: texture, TGA run-length, 2x2, 32 bits, mode 0 (own alpha)",
                           "entry 3: skipped (kind 0 is not a texture)"}) {
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
  }
}

// Each row spoils one thing in an otherwise valid file, so that the reason given can be traced to
// that one check.
TEST(BflyTool, InfoGivesTheReasonForAnInvalidFile) {
  const Bytes model = Ms3dBytes(WingedModel());
  const Bytes good = BflyWith(model, {{TgaSolid(2, 2, 0, 0, 0), 1, 0}});
  Bytes badMagic = good;
  badMagic[40] = 'b';
  Bytes longer = good;
  // One byte too many is enough: the file's real length no longer agrees with what its header
  // says.
  longer.push_back(0);
  Bytes newer = good;
  newer[45] = 2;
  Bytes farTable = good;
  farTable[61] = 0x10;
  // Brings the size check back in step with the edited header, so that the row is refused for its
  // entry table and not for its size.
  FixSizeCheck(farTable);
  Bytes badModel = model;
  // A MilkShape file has a ten-byte signature and then a little-endian 32-bit version, so byte 12
  // is the version's third byte: 9 there adds 9 x 65536 = 589824 to the version.
  badModel[12] = 9;
  // 21846 triangles whose corners all differ in s: 65538 vertices to weld.
  TestModel huge = WingedModel();
  huge.Triangles.clear();
  // The group's list has to go as well, or triangle 0 would be in it twice after the loop.
  huge.Groups[0].Triangles.clear();
  // One triangle fewer, 21845, would make exactly 65535 corners and stay within the limit.
  for (uint16_t i = 0; i < 21846; ++i) {
    TestTriangle tri;
    // The values run from 0 to 65537, which a float holds exactly, so no two corners become equal
    // by rounding.
    for (int c = 0; c < 3; ++c) tri.S[c] = static_cast<float>(3 * i + c);
    huge.Triangles.push_back(tri);
    huge.Groups[0].Triangles.push_back(i);
  }
  struct Row {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  // The texture row has a picture header of width 0, and the last row a sound model with no
  // texture at all.
  const Row rows[] = {
      {"short header", Bytes(good.begin(), good.begin() + 40), "invalid: short header"},
      {"magic", badMagic, "invalid: magic"},
      {"size check", longer, "invalid: size check"},
      {"version", newer, "invalid: version"},
      {"entry table", farTable, "invalid: entry table"},
      {"model", BflyWith(badModel, {{TgaSolid(2, 2, 0, 0, 0), 1, 0}}),
       "invalid: model: not a MilkShape 3D model of version 3 or 4"},
      {"mesh too large", BflyWith(Ms3dBytes(huge), {{TgaSolid(2, 2, 0, 0, 0), 1, 0}}),
       "invalid: model: more than 65535 distinct corners to weld"},
      {"texture", BflyWith(model, {{TgaHeader(2, 0, 2, 24), 1, 0}}),
       "invalid: texture entry 1: Invalid texture information"},
      {"no textures", BflyWith(model), "invalid: texture: no texture slots"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = WriteTempFile("invalid.bfly", row.bytes);
    const ProcessResult run = Tool("info " + path);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(row.reason), std::string::npos) << run.Err;
  }
  // A missing file is reported in the same form as a damaged one, with "invalid:" and exit status
  // 1.
  const ProcessResult missing = Tool("info " + Temp("no-such.bfly"));
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("invalid: no file"), std::string::npos) << missing.Err;
}

// Files go through pack and unpack and are compared byte by byte. The run-length wing must come
// back still run-length: decoding and writing it again uncompressed would fail here even if the
// picture were the same.
TEST(BflyTool, PackUnpackRoundTripKeepsEveryByte) {
  const Bytes model = Ms3dBytes(WingedModel());
  const Bytes alpha = TgaSolid(2, 2, 255, 255, 255);
  const Bytes wing = TgaRunLength(2, 2, 24, {0x83, 1, 2, 3});
  const Bytes spots = TgaSolid(2, 2, 9, 9, 9);
  // The numbers in the unpacked names are entry numbers: the model is entry 0, the alpha map entry
  // 1, and so the first texture is entry 2.
  const std::string m = Temp("pack-model.ms3d"), a = Temp("pack-alpha.tga"),
                    w = Temp("pack-wing.tga"), s = Temp("pack-spots.tga");
  WriteTempFile("pack-model.ms3d", model);
  WriteTempFile("pack-alpha.tga", alpha);
  WriteTempFile("pack-wing.tga", wing);
  WriteTempFile("pack-spots.tga", spots);
  const std::string out = Temp("packed.bfly");
  // The name is quoted because the line goes through the shell and the name has a space. The
  // :brightness suffix must come out as mode 2 in info's listing.
  ProcessResult run = Tool("pack -o " + out + " --name 'Red Admiral' --scale 130 --model " + m +
                 " --alpha-map " + a + " --texture " + w + ":brightness --texture " + s);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;

  run = Tool("info " + out);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("name: \"Red Admiral\""), std::string::npos);
  EXPECT_NE(run.Out.find("alpha map: yes"), std::string::npos);
  EXPECT_NE(run.Out.find("entry 2: offset"), std::string::npos);
  EXPECT_NE(run.Out.find("kind 1, mode 2 (texture)"), std::string::npos) << run.Out;

  const std::string folder = Temp("unpacked");
  run = Tool("unpack " + out + " " + folder);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadFile(Temp("unpacked/model.ms3d")), model);
  EXPECT_EQ(ReadFile(Temp("unpacked/alpha-map.tga")), alpha);
  EXPECT_EQ(ReadFile(Temp("unpacked/texture-2.tga")), wing);
  EXPECT_EQ(ReadFile(Temp("unpacked/texture-3.tga")), spots);
  // Unpack prints what the unpacked files themselves do not carry, the scale and each texture's
  // mode, in the form of pack's options; the mode follows the quoted path as a number, here :2.
  EXPECT_NE(run.Out.find("--scale 130"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("texture-2.tga':2"), std::string::npos) << run.Out;
}

TEST(BflyTool, PackRefusesWhatTheLoaderCouldNotUse) {
  WriteTempFile("refuse-model.ms3d", Ms3dBytes(WingedModel()));
  WriteTempFile("refuse-wing.tga", TgaSolid(2, 2, 1, 1, 1));
  WriteTempFile("refuse-bad.tga", TgaHeader(1, 2, 2, 24));
  WriteTempFile("refuse-small.tga", TgaSolid(1, 1, 1, 1, 1));
  // A pipe left by an earlier run would make mkfifo fail, as it does not replace an existing file.
  std::remove(Temp("refuse-pipe.tga").c_str());
  ASSERT_EQ(mkfifo(Temp("refuse-pipe.tga").c_str(), 0600), 0);
  // Complete but for the name and the textures, which each row adds, so that a row differs from a
  // working command in one respect.
  const std::string base = "pack -o " + Temp("refused.bfly") + " --scale 100 --model " +
                           Temp("refuse-model.ms3d");
  struct Row {
    const char* name;
    std::string arguments;
    const char* message;
    int exitCode;  // 2 for a wrong command line, 1 for what the files hold
  };
  // The small alpha map is 1 x 1 against a 2 x 2 texture. The last row names files that do not
  // exist: its scale is refused as a wrong command line, with status 2, before they matter.
  const Row rows[] = {
      {"40-byte name", base + " --name " + std::string(40, 'n') + " --texture " + Temp("refuse-wing.tga"),
       "longer than 39 bytes", 1},
      {"texture that does not decode",
       base + " --name ok --texture " + Temp("refuse-wing.tga") + " --texture " + Temp("refuse-bad.tga"),
       "texture entry 2: TGA file be type 2 or type 10", 1},
      {"alpha map smaller than a texture",
       base + " --name ok --alpha-map " + Temp("refuse-small.tga") + " --texture " + Temp("refuse-wing.tga"),
       "alpha map is smaller", 1},
      {"missing texture file", base + " --name ok --texture " + Temp("nothing.tga"), "cannot read", 1},
      // A pipe nobody writes to would hold the tool for ever.
      {"texture that is a pipe", base + " --name ok --texture " + Temp("refuse-pipe.tga"), "cannot read", 1},
      {"no texture", base + " --name ok", "at least one --texture", 2},
      {"scale too large", "pack -o x --name n --scale 256 --model m --texture t", "scale must be", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The successful pack at the end of this test leaves this file behind, and a later run would
    // take it for the output of a refused one.
    std::remove(Temp("refused.bfly").c_str());
    const ProcessResult run = Tool(row.arguments);
    EXPECT_EQ(run.ExitCode, row.exitCode);
    EXPECT_NE(run.Err.find(row.message), std::string::npos) << run.Err;
    EXPECT_TRUE(ReadFile(Temp("refused.bfly")).empty());  // nothing written
  }
  // 39 bytes is the longest name that keeps its zero.
  const ProcessResult run = Tool(base + " --name " + std::string(39, 'n') + " --texture " + Temp("refuse-wing.tga"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

// Files may grow to a few KiB only (ulimit counts 512- or 1024-byte
// blocks), and a write past that fails instead of ending the tool: a write
// that fails as root too.
const char* const SmallFilesOnly = "ulimit -f 8; trap '' XFSZ; ";

// Returns all the names in a folder, so that comparing with a set of one also catches a temporary
// file left beside the output.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Takes a full path, for files outside the folder that WriteTempFile uses. The stream is a
// temporary, so the file is closed when the statement ends and the tool can read it.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A pack over an existing file replaces it whole or not at all: a write
// that fails leaves the old file as it was, one that works leaves the new
// one with the old one's permissions; no partial file is left either way.
TEST(BflyTool, PackReplacesAnExistingFileWholeOrNotAtAll) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  folder.AddFolder("in");
  // Input and output have a folder each, so that the output folder can be expected to hold
  // species.bfly and nothing else.
  folder.AddFolder("out");
  const std::string in = folder.Folder() + "in/";
  WriteBytes(in + "model.ms3d", Ms3dBytes(WingedModel()));
  // Two 128 x 128 textures: far more than the limit.
  WriteBytes(in + "wing.tga", TgaSolid(128, 128, 200, 100, 50));
  WriteBytes(in + "spots.tga", TgaSolid(128, 128, 50, 100, 200));
  const std::string out = folder.Folder() + "out/species.bfly";
  const std::string arguments = "pack -o " + out + " --name Kept --scale 100 --model " + in +
                                "model.ms3d --texture " + in + "wing.tga --texture " + in +
                                "spots.tga";
  const std::string older = "an older species, to be kept whole";
  std::ofstream(out, std::ios::binary) << older;
  // Unlike the 0644 a new file usually gets, 0640 shows whether the permissions were really
  // carried over.
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);

  // Eight blocks are 4096 or 8192 bytes, while the pixels of one texture alone take 128 x 128 x 3
  // = 49152, so the write must fail part of the way through.
  ProcessResult run = Tool(arguments, SmallFilesOnly);
  EXPECT_EQ(run.ExitCode, 1) << run.Out;
  EXPECT_NE(run.Err.find("cannot write " + out), std::string::npos) << run.Err;
  const Bytes kept = ReadFile(out);
  // Compared as a truth value, so a failure prints the size and not a whole binary file.
  EXPECT_TRUE(std::string(kept.begin(), kept.end()) == older)
      << "the older file was changed: " << kept.size() << " bytes now";
  EXPECT_EQ(Names(folder.Path() / "out"), std::set<std::string>{"species.bfly"});

  run = Tool(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The pixels of both textures come to 98304 bytes; the header and the model make the file larger
  // still.
  EXPECT_GT(ReadFile(out).size(), 2u * 128 * 128 * 3);
  run = Tool("info " + out);
  EXPECT_NE(run.Out.find("name: \"Kept\""), std::string::npos) << run.Out << run.Err;
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(folder.Path() / "out"), std::set<std::string>{"species.bfly"});
}

}  // namespace

// A 24-bit BMP of width × height pixels painted by colour(x, y) -> 0xRRGGBB.
template <typename Colour>
std::string WriteBmp(const std::string& name, int width, int height, Colour colour) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, a width
  // of 320 needs 960 and gets no padding.
  const int stride = (width * 3 + 3) & ~3;
  // The 54 bytes are the 14 of the file header and the 40 of the info header. A 320 x 240 picture
  // takes 54 + 960 x 240 = 230454 bytes. Zero fill also covers the padding and the header fields
  // not set below.
  Bytes b(54 + std::size_t(stride) * height, 0);
  // BMP numbers are little-endian; writing them byte by byte gives the same file on any machine.
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  // In order: where the pixels start, the info header's size, the width and the height. A positive
  // height means that the bottom row comes first, which the loop below follows.
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, height - 1 - y);  // rows stored bottom first
      uint8_t* p = &b[54 + std::size_t(y) * stride + x * 3];
      // A BMP pixel is stored blue, green, red, so the lowest byte of 0xRRGGBB goes first.
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c >> 16);
    }
  }
  return WriteTempFile(name, b);
}

// Clamps each channel before packing, so a sum that leaves 0 to 255 cannot spill into its
// neighbour: (300, -5, 16) gives 0xFF0010.
uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// A landscape: sky over rolling green hills with grass, a dark tree line.
std::string WriteLandscape() {
  return WriteBmp("landscape.bmp", 320, 240, [](int x, int y) {
    // Two waves of different length keep the skyline uneven, between rows 85 and 155, so the
    // picture offers no axis of symmetry.
    const int horizon = 120 + int(25 * std::sin(x * 0.03)) + int(10 * std::sin(x * 0.11));
    // Every third strip of 9 columns has taller trees. With the horizon at 120 the dark starts at
    // row 91 in those strips and at row 108 elsewhere.
    if (y < horizon - 12 && !(y > horizon - 30 && (x / 9) % 3 == 0)) return Rgb(110 + y / 3, 160 + y / 4, 235);
    // Gives -18 to 18 from the position alone: it looks like noise but is the same in every run.
    const int grass = ((x * 73 + y * 151) % 37) - 18;
    if (y < horizon) return Rgb(30, 60 + grass, 30);
    return Rgb(70 + grass, 140 + grass + (240 - y) / 4, 50);
  });
}

// A butterfly's outline from above, painted on (white on black unless
// told), `width` x `height` pixels: fore and hind wings either side of a
// slender body.
std::string WriteButterflyMask(const std::string& name, int width, int height, uint32_t paint = 0xFFFFFF,
                               uint32_t ground = 0) {
  return WriteBmp(name, width, height, [=](int x, int y) {
    // Positions become fractions of the picture measured from its centre, so the outline scales
    // with the size, and the absolute value of u makes both sides mirror images.
    const double u = (x - width / 2.0) / width, v = (y - height / 2.0) / height;
    // The fore wings reach from 0.01 to 0.39 of the width on either side: they overlap the body,
    // which is 0.015 wide each way, and stay clear of the picture's edge at 0.5. The hind wings
    // overlap the fore wings, so the whole is one shape.
    const double fx = (std::fabs(u) - 0.2) / 0.19, fy = (v + 0.12) / 0.17;
    const double hx = (std::fabs(u) - 0.14) / 0.12, hy = (v - 0.13) / 0.14;
    const bool wing = fx * fx + fy * fy < 1 || hx * hx + hy * hy < 1;
    const bool body = std::fabs(u) < 0.015 && std::fabs(v) < 0.3;
    return wing || body ? paint : ground;
  });
}

// Each picture must be refused for its own reason, and a refusal must leave neither a species nor
// a preview.
TEST(BflyTool, MakeRefusesPicturesWithoutAButterfly) {
  const std::string landscape = WriteLandscape();
  const std::string blank = WriteBmp("blank.bmp", 320, 240, [](int, int) { return Rgb(250, 250, 246); });
  // There is a shape here, a black bar from column 9 to 15, but the size alone is the reason
  // expected.
  const std::string tiny = WriteBmp("tiny.bmp", 24, 16, [](int x, int) { return x > 8 && x < 16 ? 0u : Rgb(255, 255, 255); });
  // A close-up print with a thin dark frame: a symmetric butterfly whose red
  // wings, blue at their tips, run off the left and right edges.
  const std::string closeUp = WriteBmp("close-up.bmp", 768, 576, [](int x, int y) {
    if (x == 0 || y == 0 || x == 767 || y == 575) return Rgb(20, 20, 20);
    // The wing centres are at x 131 and 637 with a half-width of 192, so each wing passes its side
    // of the picture by some 61 pixels. Rows 115 to 461 keep clear of top and bottom, hence the 2
    // edges in the message.
    for (const double wing : {384 - 253.0, 384 + 253.0}) {
      const double dx = (x - wing) / 192.0, dy = (y - 288) / 173.0;
      if (dx * dx + dy * dy < 1) return x <= 12 || x >= 755 ? Rgb(90, 90, 200) : Rgb(200, 60, 40);
    }
    if (std::abs(x - 384) < 9 && y > 144 && y < 432) return Rgb(40, 30, 20);
    return Rgb(235, 235, 225);
  });
  const struct {
    std::string Picture;
    const char* Says;
  } rows[] = {{landscape, "no axis of symmetry"},
              {blank, "found no shape"},
              {tiny, "only 24 x 16 pixels"},
              {closeUp, "runs off 2 of its edges"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Picture);
    const std::string out = Temp("not-made.bfly");
    const std::string preview = Temp("not-made.png");
    const ProcessResult run = Tool("make " + row.Picture + " --name Nothing -o " + out + " --preview " + preview);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find(row.Says), std::string::npos) << run.Err;
    // A stream opened for reading does not create the file, so this checks for existence without
    // side effects.
    EXPECT_FALSE(std::ifstream(out).good());
    EXPECT_FALSE(std::ifstream(preview).good());
  }
}

// --help and -h, on the tool and on each command, anywhere on the line:
// that command's usage on standard output, exit 0, nothing read or written.
TEST(BflyTool, HelpPrintsTheCommandsUsageAndSucceeds) {
  const std::string out = Temp("help-made.bfly");
  // Two rows name an output and one a missing input; success with no output file shows that help
  // wins over the rest of the line. Usages given with a newline must end there, the others are
  // only compared as far as they go.
  const struct {
    std::string Arguments;
    const char* Usage;  // how standard output starts
  } rows[] = {
      {"--help", "usage: bfly COMMAND"},
      {"-h", "usage: bfly COMMAND"},
      {"help", "usage: bfly COMMAND"},
      {"info --help", "usage: bfly info FILE\n"},
      {"info -h", "usage: bfly info FILE\n"},
      {"info " + Temp("no-such.bfly") + " --help", "usage: bfly info FILE\n"},
      {"unpack --help", "usage: bfly unpack FILE DIR\n"},
      {"unpack -h", "usage: bfly unpack FILE DIR\n"},
      {"pack --help", "usage: bfly pack -o OUT.bfly"},
      {"pack -h", "usage: bfly pack -o OUT.bfly"},
      {"pack -o " + out + " --name n --scale 1 --model m --texture t -h", "usage: bfly pack -o OUT.bfly"},
      {"preview --help", "usage: bfly preview FILE"},
      {"preview -h", "usage: bfly preview FILE"},
      {"make --help", "usage: bfly make PICTURE --name NAME [-o OUT.bfly] [--mask MASK.png]"},
      {"make -h", "usage: bfly make PICTURE --name NAME [-o OUT.bfly] [--mask MASK.png]"},
      {"make picture.png --name n -o " + out + " --mask m.png --help", "usage: bfly make PICTURE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Arguments);
    std::remove(out.c_str());
    const ProcessResult run = Tool(row.Arguments);
    EXPECT_EQ(run.ExitCode, 0);
    // A search backwards from position 0 can only match at the start, so this means "starts with".
    EXPECT_EQ(run.Out.rfind(row.Usage, 0), 0u) << run.Out;
    EXPECT_EQ(run.Err, "");
    EXPECT_FALSE(std::ifstream(out).good());
  }
}

// A wrong command line: what is wrong and the command's usage on standard
// error, exit 2, nothing on standard output.
TEST(BflyTool, AWrongCommandLineGivesTheUsageAndExitsTwo) {
  // Most rows name files that do not exist; status 2 rather than 1 shows that the line was refused
  // before any was opened. The last row needs a real folder, since make takes a DIR too, but not
  // together with --mask.
  const struct {
    std::string Arguments;
    const char* Says;   // the first line of standard error starts so
    const char* Usage;  // and the usage that follows
  } rows[] = {
      {"", "bfly: no command", "usage: bfly COMMAND"},
      {"frobnicate", "bfly: unknown command \"frobnicate\"", "usage: bfly COMMAND"},
      {"info", "bfly info: no FILE", "usage: bfly info FILE"},
      {"info a.bfly b.bfly", "bfly info: one FILE only", "usage: bfly info FILE"},
      {"unpack a.bfly", "bfly unpack: ", "usage: bfly unpack FILE DIR"},
      {"pack -o x.bfly --name", "bfly pack: missing value after --name", "usage: bfly pack"},
      {"pack -o x.bfly --name n --scale 1 --model m", "bfly pack: ", "usage: bfly pack"},
      {"pack --colour red", "bfly pack: ", "usage: bfly pack"},
      {"preview a.bfly", "bfly preview: ", "usage: bfly preview FILE"},
      {"preview a.bfly --out a.png --cell 9", "bfly preview: --cell takes", "usage: bfly preview FILE"},
      {"make", "bfly make: ", "usage: bfly make PICTURE"},
      {"make a.png --name n -o a.bfly --scale 0", "bfly make: --scale", "usage: bfly make PICTURE"},
      {"make a.png -o a.bfly", "bfly make: --name", "usage: bfly make PICTURE"},
      {"make a.png --name n -o a.bfly --mask", "bfly make: unexpected \"--mask\"", "usage: bfly make PICTURE"},
      {"make " + ::testing::TempDir() + " -o folder --mask m.png", "bfly make: a DIR takes no", "usage: bfly make PICTURE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Arguments);
    const ProcessResult run = Tool(row.Arguments);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind(row.Says, 0), 0u) << run.Err;
    const std::size_t lineEnd = run.Err.find('\n');
    // The usage must start right after the first newline: after "bfly info: no FILE", 18
    // characters, it starts at 19. With no newline at all, npos + 1 wraps to 0, where the message
    // stands and not the usage, so the check still fails.
    EXPECT_EQ(run.Err.find(row.Usage), lineEnd + 1) << run.Err;
  }
}

// A picture the finder refuses, with the butterfly painted on a mask: the
// species is made from the painted outline.
TEST(BflyTool, MakeWithAMaskMakesWhatTheFinderRefuses) {
  const std::string landscape = WriteLandscape();
  const std::string out = Temp("masked.bfly");
  const struct {
    std::string Mask;
    const char* Label;
  } rows[] = {{WriteButterflyMask("mask.bmp", 320, 240), "white on black"},
              // Light yellow is brighter than mid-grey, dark grey is not.
              {WriteButterflyMask("yellow-mask.bmp", 320, 240, Rgb(255, 240, 120), Rgb(110, 110, 110)),
               "light yellow on dark grey, replacing the species made before"}};
  // Without a mask the same picture is refused, so the successes below are due to the mask alone.
  ASSERT_EQ(Tool("make " + landscape + " --name Landscape -o " + out).ExitCode, 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Label);
    const ProcessResult run = Tool("make " + landscape + " --mask " + row.Mask + " --name Landscape -o " + out);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The painted outline is symmetric about an upright axis, so there is nothing to straighten.
    EXPECT_NE(run.Out.find("\"Landscape\", straightened by 0.0 degrees"), std::string::npos) << run.Out;
    // Reading the result back shows that the file is valid, beyond make having reported success.
    const ProcessResult info = Tool("info " + out);
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("Landscape"), std::string::npos) << info.Out;
  }
}

// A mask that cannot be the picture's: the reason, exit 1, nothing written.
TEST(BflyTool, MakeRefusesAMaskThatDoesNotFitThePicture) {
  const std::string landscape = WriteLandscape();
  // A mask must have the picture's exact size, even when its proportions agree as 160 x 120 does.
  // Grey 127 counts as black, giving 0% like the black mask, and an all-white mask is refused as
  // well because it outlines nothing. The last two rows are a two-byte file that is no picture and
  // a path with no file.
  const struct {
    std::string Mask;
    const char* Says;
  } rows[] = {
      {WriteButterflyMask("small-mask.bmp", 160, 120), "the mask is 160 x 120 pixels, the picture 320 x 240"},
      {WriteBmp("black-mask.bmp", 320, 240, [](int, int) { return 0u; }), "white over only 0%"},
      {WriteBmp("grey-mask.bmp", 320, 240, [](int, int) { return Rgb(127, 127, 127); }), "white over only 0%"},
      {WriteBmp("white-mask.bmp", 320, 240, [](int, int) { return Rgb(255, 255, 255); }), "white over 100%"},
      {WriteTempFile("not-a-picture.png", Bytes{'n', 'o'}), "not a picture the loader reads"},
      {Temp("no-such-mask.png"), "cannot read"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Mask);
    const std::string out = Temp("not-masked.bfly");
    const std::string preview = Temp("not-masked.png");
    const ProcessResult run =
        Tool("make " + landscape + " --mask " + row.Mask + " --name Nothing -o " + out + " --preview " + preview);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find(row.Says), std::string::npos) << run.Err;
    // The preview was asked for as well, so both outputs have to be absent after the refusal.
    EXPECT_FALSE(std::ifstream(out).good());
    EXPECT_FALSE(std::ifstream(preview).good());
  }
}
