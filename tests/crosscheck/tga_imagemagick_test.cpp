// Our TGA decoder against ImageMagick on images ImageMagick writes: 24 and 32
// bits, uncompressed and run-length, bottom-left and top-left origin, from
// one generated picture of odd size with gradients and hard edges. The
// decoded RGBA (the loader's conversion, with the image's own alpha) must
// equal ImageMagick's pixels exactly, and its rows must be where ImageMagick
// puts them once it applies the file's origin.
#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "formats/texture_rgba.h"
#include "formats/tga.h"
#include "tests/crosscheck/whole_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/process.h"
#include "tools/bflywrite/bfly_writer.h"

namespace {

constexpr uint32_t Width = 37;
constexpr uint32_t Height = 23;

// RGBA, top row first: a red-green gradient under a solid block, a black
// one-pixel line and a one-pixel white row, alpha ramping except where the
// block is opaque and the line clear. The flat parts give run-length packets
// of every length the rows allow.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> rgba;
  for (uint32_t y = 0; y < Height; ++y) {
    for (uint32_t x = 0; x < Width; ++x) {
      uint8_t p[4] = {static_cast<uint8_t>(x * 255 / (Width - 1)),
                      static_cast<uint8_t>(y * 255 / (Height - 1)), 30,
                      static_cast<uint8_t>((x * 7 + y * 11) % 256)};
      if (x >= 5 && x < 17 && y >= 3 && y < 11) p[0] = 250, p[1] = 240, p[2] = 10, p[3] = 255;
      if (x == 30) p[0] = p[1] = p[2] = 0, p[3] = 0;
      if (y == 20) p[0] = p[1] = p[2] = 255, p[3] = 128;
      rgba.insert(rgba.end(), p, p + 4);
    }
  }
  return rgba;
}

struct Case {
  const char* what;
  uint32_t bits;
  bool runLength;
  bool topLeft;
};

// Asks ImageMagick to write the picture as a TGA of the case's kind.
bool WriteWithImageMagick(const Case& c, const std::string& raw, const std::string& tga) {
  std::vector<std::string> words = {"-size", "37x23", "-depth", "8", "rgba:" + raw};
  if (c.bits == 24) {
    words.insert(words.end(), {"-alpha", "off", "-type", "TrueColor"});
  } else {
    words.insert(words.end(), {"-type", "TrueColorAlpha"});
  }
  words.insert(words.end(), {"-compress", c.runLength ? "RLE" : "None"});
  if (c.topLeft) words.insert(words.end(), {"-orient", "TopLeft"});
  words.push_back("tga:" + tga);
  return RunProcess("convert", words).ExitCode == 0;
}

// ImageMagick's RGBA of the file: rows as stored, or with the origin applied
// (top of the picture first).
std::vector<uint8_t> ImageMagickPixels(const std::string& tga, bool oriented) {
  std::vector<std::string> words = {tga};
  if (oriented) words.push_back("-auto-orient");
  words.insert(words.end(), {"-depth", "8", "rgba:-"});
  const ProcessResult run = RunProcess("convert", words);
  return run.ExitCode == 0 ? std::vector<uint8_t>(run.Out.begin(), run.Out.end())
                           : std::vector<uint8_t>{};
}

// Decodes the TGA as a data file's texture entry and converts it to RGBA
// with the image's own alpha (mode 0).
bool DecodeOurs(const std::vector<uint8_t>& tga, const std::string& path,
                std::vector<uint8_t>* rgba, TextureImage* image) {
  BflyWriteSpec layout;
  layout.Name = "Crosscheck";
  layout.Entries.push_back({BflyKindModel, 0, {0}});
  layout.Entries.push_back({BflyKindTexture, BflyModeOpaque, tga});
  std::string error;
  BflyFile file;
  if (!WriteBflyFile(path, layout, &error) || !file.Open(path.c_str()) || !file.SelectEntry(1)) {
    return false;
  }
  if (!ReadTga(*image, &file, 4096)) return false;
  rgba->assign(static_cast<std::size_t>(image->Width) * image->Height * 4, 0);
  return ConvertToRgba(*image, BflyModeOpaque, rgba->data());
}

std::vector<uint8_t> Row(const std::vector<uint8_t>& rgba, uint32_t y) {
  return std::vector<uint8_t>(rgba.begin() + y * Width * 4, rgba.begin() + (y + 1) * Width * 4);
}

TEST(TgaImageMagick, DecodedPixelsEqualImageMagicksOnItsOwnFiles) {
  if (!OnPath("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const std::string dir = ::testing::TempDir();
  const std::string raw = dir + "crosscheck_picture.rgba";
  std::vector<uint8_t> picture = Picture();
  ASSERT_TRUE(WriteWholeFile(raw, picture));

  const Case cases[] = {
      {"24-bit uncompressed", 24, false, false},
      {"24-bit run-length", 24, true, false},
      {"32-bit uncompressed", 32, false, false},
      {"32-bit run-length", 32, true, false},
      {"24-bit run-length, top-left origin", 24, true, true},
      {"32-bit uncompressed, top-left origin", 32, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tga = dir + "crosscheck_magick.tga";
    ASSERT_TRUE(WriteWithImageMagick(c, raw, tga));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(tga, &bytes));
    ASSERT_GE(bytes.size(), 18u);
    // The file is of the kind the case names, so each row tests what it says.
    EXPECT_EQ(bytes[2], c.runLength ? 10 : 2);
    EXPECT_EQ(bytes[16], c.bits);
    const bool storedTopFirst = (bytes[17] & 0x20) != 0;
    EXPECT_EQ(storedTopFirst, c.topLeft);

    ClearCapturedMessages();
    TextureImage image;
    std::vector<uint8_t> ours;
    ASSERT_TRUE(DecodeOurs(bytes, dir + "crosscheck_magick.bfly", &ours, &image))
        << (CapturedMessages().empty() ? "" : CapturedMessages()[0].Text);
    EXPECT_EQ(image.Width, Width);
    EXPECT_EQ(image.Height, Height);
    EXPECT_EQ(image.BitsPerPixel, c.bits);

    // Rows in stored order, ours and ImageMagick's.
    const std::vector<uint8_t> stored = ImageMagickPixels(tga, false);
    ASSERT_EQ(stored.size(), picture.size());
    for (uint32_t y = 0; y < Height; ++y) {
      ASSERT_EQ(Row(ours, y), Row(stored, y)) << "stored row " << y;
    }
    // With the origin applied: a bottom-left file stores the bottom of the
    // picture first, and that is our first row (texture t = 0).
    const std::vector<uint8_t> oriented = ImageMagickPixels(tga, true);
    ASSERT_EQ(oriented.size(), picture.size());
    for (uint32_t y = 0; y < Height; ++y) {
      const uint32_t pictureRow = storedTopFirst ? y : Height - 1 - y;
      ASSERT_EQ(Row(ours, y), Row(oriented, pictureRow)) << "our row " << y;
    }
    // And ImageMagick kept the picture we gave it: its rows, as it holds
    // them, are the generated picture's, exact colours, the alpha for 32
    // bits and opaque for 24. So no row above compared blank pixels.
    std::vector<uint8_t> expected = picture;
    if (c.bits == 24) {
      for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    }
    EXPECT_EQ(stored, expected);
  }
}

}  // namespace
