// The in-memory picture decoder: good files of every format and variant
// decode to the right pixels, upright; hostile ones fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/posix/picture/picture_decode.h"
#include "tests/platform/posix/picture/fixtures.h"

namespace {

// Decodes and compares every channel within tolerance.
void ExpectDecodesTo(const Fixture& f, int tolerance = 0) {
  // A failed ASSERT leaves only this helper, so a caller's loop goes on to its next row.
  ASSERT_FALSE(f.File.empty());
  DecodedPicture picture;
  ASSERT_TRUE(DecodePicture(f.File.data(), f.File.size(), &picture));
  // Both sizes must match before the loop below, which indexes the decoded pixels by the length of
  // the expected ones.
  ASSERT_EQ(picture.Width, f.Expected.Width);
  ASSERT_EQ(picture.Height, f.Expected.Height);
  // Only the largest difference is kept, so a bad picture gives one message instead of one for
  // each channel.
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < f.Expected.Pixels.size(); ++i) {
    const int d = std::abs(picture.Rgba[i] - f.Expected.Pixels[i]);
    if (d > worst) worst = d, worstAt = i;
  }
  // Four bytes make a pixel, so worstAt 37 is reported as pixel 9, channel 1 (green).
  EXPECT_LE(worst, tolerance) << "pixel " << worstAt / 4 << " channel " << worstAt % 4 << ": "
                              << int(picture.Rgba[worstAt]) << " for "
                              << int(f.Expected.Pixels[worstAt]);
  FreeDecodedPicture(&picture);
}

TEST(PictureDecode, BmpOfEveryDepthAndLayout) {
  // Odd widths make every row padded.
  const Indexed two = MakeIndexed(13, 5, 2), sixteen = MakeIndexed(7, 6, 16),
                many = MakeIndexed(9, 4, 200), primaries = MakeIndexed(5, 3, 8, true);
  // Picture is a reference, so the pictures must be declared before the table and outlive it. The
  // Layout values are, in order: bits, header size, top-down, bitfields, alpha and table entries.
  const struct {
    const char* Name;
    const Indexed& Picture;
    BmpLayout Layout;
  } rows[] = {
      {"1 bit bottom-up", two, {1, 40, false}},
      {"1 bit top-down", two, {1, 40, true}},
      {"4 bits", sixteen, {4, 40, false}},
      {"8 bits top-down", many, {8, 40, true}},
      {"8 bits, short table", sixteen, {8, 40, false, false, false, 16}},
      {"24 bits bottom-up", many, {24, 40, false}},
      {"24 bits top-down", many, {24, 40, true}},
      {"32 bits, fourth byte 0: opaque", many, {32, 40, false}},
      {"32 bits, fourth byte is alpha", many, {32, 40, false, false, true}},
      {"16 bits 5-5-5", primaries, {16, 40, false}},
      {"16 bits 5-6-5 bitfields", primaries, {16, 40, true, true}},
      {"32 bits bitfields after a v3 header", many, {32, 40, false, true, true}},
      {"32 bits bitfields, v4 header with alpha", many, {32, 108, false, true, true}},
      {"32 bits bitfields, v5 header with alpha", many, {32, 124, true, true, true}},
      {"24 bits, v5 header", many, {24, 124, false}},
      {"8 bits, 56-byte header", sixteen, {8, 56, false}},
      {"OS/2 core header, 8 bits", sixteen, {8, 12, false}},
      {"OS/2 core header, 24 bits", many, {24, 12, false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ExpectDecodesTo(BmpFile(row.Picture, row.Layout));
  }
}

// Writers may end the file at the last pixel of the last row, leaving out
// its padding: such a file is whole and must load.
TEST(PictureDecode, BmpWhoseLastRowLacksItsPadding) {
  // The widths are chosen so that each row has padding at its depth. That is why sixteen is 5 wide
  // here: 5 pixels of 4 bits fill 3 bytes, while 7 would fill 4 and leave nothing to drop.
  const Indexed two = MakeIndexed(13, 5, 2), sixteen = MakeIndexed(5, 4, 16),
                many = MakeIndexed(9, 4, 200), primaries = MakeIndexed(5, 3, 8, true);
  const struct {
    const char* Name;
    const Indexed& Picture;
    BmpLayout Layout;
  } rows[] = {
      {"1 bit: 2 of 4 bytes", two, {1, 40, false, false, false, -1, true}},
      {"4 bits top-down: 3 of 4 bytes", sixteen, {4, 40, true, false, false, -1, true}},
      {"24 bits: 27 of 28 bytes", many, {24, 40, false, false, false, -1, true}},
      {"16 bits: 10 of 12 bytes", primaries, {16, 40, false, false, false, -1, true}},
      {"OS/2 core header, 8 bits: 5 of 8 bytes", sixteen, {8, 12, false, false, false, -1, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    BmpLayout padded = row.Layout;
    padded.LastRowUnpadded = false;
    const Fixture f = BmpFile(row.Picture, row.Layout);
    const uint32_t bits = row.Picture.Width * static_cast<uint32_t>(row.Layout.Bits);
    // Row length rounded up to 4 bytes, less the bytes that hold pixels. For 9 pixels of 24 bits:
    // 216 bits, 247 / 32 * 4 = 28, less 223 / 8 = 27, leaves 1.
    const size_t missing = (bits + 31) / 32 * 4 - (bits + 7) / 8;
    // A row without padding would make the same file either way and prove nothing.
    ASSERT_GT(missing, 0u);
    // Confirms that the fixture left out the padding of one row only.
    ASSERT_EQ(f.File.size() + missing, BmpFile(row.Picture, padded).File.size());
    ExpectDecodesTo(f);
    // One byte less cuts into the last pixel: not a whole picture.
    DecodedPicture picture;
    EXPECT_FALSE(DecodePicture(f.File.data(), f.File.size() - 1, &picture));
  }
}

TEST(PictureDecode, PngOfEveryColourType) {
  const Indexed picture = MakeIndexed(11, 9, 12);
  // Two bits hold four greys, so this row needs a picture of no more than four colours.
  const Indexed four = MakeIndexed(11, 9, 4);
  const struct {
    const char* Name;
    const Indexed& Picture;
    PngLayout Layout;
  } rows[] = {
      {"palette", picture, {PngLayout::Palette}},
      {"palette with tRNS", picture, {PngLayout::Palette, true}},
      {"palette interlaced", picture, {PngLayout::Palette, true, true}},
      {"grey", picture, {PngLayout::Gray}},
      {"2-bit grey", four, {PngLayout::Gray2}},
      {"grey and alpha", picture, {PngLayout::GrayAlpha}},
      {"16-bit RGB", picture, {PngLayout::Rgb16}},
      {"16-bit RGB interlaced", picture, {PngLayout::Rgb16, false, true}},
      {"RGBA", picture, {PngLayout::Rgba8}},
      {"RGBA interlaced", picture, {PngLayout::Rgba8, false, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ExpectDecodesTo(PngFile(row.Picture, row.Layout));
  }
}

TEST(PictureDecode, GifFirstImageOnItsScreen) {
  // Eleven rows give each of GIF's four interlace passes something to draw: rows 0 and 8, row 4,
  // rows 2, 6 and 10, then the odd ones.
  const Indexed picture = MakeIndexed(10, 11, 6);
  GifLayout local;
  local.LocalPalette = true;
  GifLayout transparent;
  transparent.Transparent = 2;
  GifLayout interlaced;
  interlaced.Interlaced = true;
  GifLayout placed;  // on a larger screen, the rest transparent
  // The 10 by 11 image covers columns 3 to 12 and rows 2 to 12, which leaves a margin on all four
  // sides.
  placed.ScreenWidth = 16, placed.ScreenHeight = 14, placed.Left = 3, placed.Top = 2;
  GifLayout clipped;  // reaching past the screen's edges
  // Only the image's first 6 columns and 8 rows fall on this screen. Interlaced, its row 8 is
  // stored second, so a decoder that stopped at the first row off the screen would lose nearly all
  // of the picture.
  clipped.ScreenWidth = 8, clipped.ScreenHeight = 9, clipped.Left = 2, clipped.Top = 1;
  clipped.Interlaced = true;
  const struct {
    const char* Name;
    GifLayout Layout;
  } rows[] = {{"global palette", {}},          {"local palette", local},
              {"transparent index", transparent}, {"interlaced", interlaced},
              {"placed on the screen", placed}, {"clipped to the screen", clipped}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ExpectDecodesTo(GifFile(picture, row.Layout));
  }
}

TEST(PictureDecode, JpegAndWebp) {
  // JPEG within its own rounding; the quadrants' edges ring, so only the
  // insides are compared.
  const struct {
    const char* Name;
    Fixture F;
  } rows[] = {
      {"JPEG colour", JpegFile(64, 48, false)},
      {"JPEG grey", JpegFile(64, 48, true)},
      {"JPEG progressive", JpegFile(64, 48, false, true)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    DecodedPicture picture;
    ASSERT_TRUE(DecodePicture(row.F.File.data(), row.F.File.size(), &picture));
    ASSERT_EQ(picture.Width, 64u);
    ASSERT_EQ(picture.Height, 48u);
    // The quadrants meet at x = 32 and y = 24; each sample lies at least 4 pixels inside its
    // quadrant.
    for (uint32_t y : {4u, 20u, 28u, 44u}) {
      for (uint32_t x : {4u, 28u, 36u, 60u}) {
        const uint8_t* e = row.F.Expected.At(x, y);
        // Rows follow each other without gaps, 64 pixels of 4 bytes: x = 36, y = 20 starts at byte
        // (1280 + 36) * 4 = 5264.
        const uint8_t* got = picture.Rgba + (y * 64 + x) * 4;
        for (int c = 0; c < 4; ++c) {
          EXPECT_NEAR(got[c], e[c], 6) << "at " << x << "," << y << " channel " << c;
        }
      }
    }
    FreeDecodedPicture(&picture);
  }
  SCOPED_TRACE("WebP lossless with alpha");
  // Lossless, so unlike the JPEGs every pixel must match exactly.
  ExpectDecodesTo(WebpFile(MakeIndexed(9, 7, 10)));
}

// Palette indices past the table never read outside it: GIF takes them as
// transparent, BMP and PNG (as libpng does) as opaque black.
TEST(PictureDecode, IndicesPastThePaletteGiveFixedColours) {
  const Indexed picture = MakeIndexed(8, 4, 8);
  // Takes the fixture by value and rewrites only what is expected, not the file: each pixel whose
  // index is count or more becomes opaque black.
  auto blackPast = [&](Fixture f, int count) {
    for (size_t i = 0; i < picture.Index.size(); ++i) {
      if (picture.Index[i] < count) continue;
      uint8_t* e = &f.Expected.Pixels[i * 4];
      e[0] = e[1] = e[2] = 0, e[3] = 255;
    }
    return f;
  };
  GifLayout gif;  // 4 entries, indices up to 7
  gif.TableCount = 4;
  BmpLayout bmp;
  bmp.Bits = 8;
  bmp.TableCount = 3;
  // PNG: the palette cut to 2 entries; PLTE follows the 25-byte header.
  Fixture png = PngFile(picture, {PngLayout::Palette});
  // The 8-byte signature, then the header chunk: 4 bytes of length, 4 of type, 13 of data and 4 of
  // checksum.
  const size_t plte = 8 + 25;
  // Guards the fixed offsets: if another chunk came first, the edits below would damage the wrong
  // bytes.
  ASSERT_EQ(std::string(png.File.begin() + plte + 4, png.File.begin() + plte + 8), "PLTE");
  // The low byte of the chunk's big-endian length: 2 entries of 3 bytes. The erase then drops the
  // other 18 of the 24 palette bytes and leaves the checksum after them in place.
  png.File[plte + 3] = 6;
  png.File.erase(png.File.begin() + plte + 8 + 6, png.File.begin() + plte + 8 + 24);
  // The checksum covers the palette data just cut, so it has to be computed again, or the file
  // would test a bad checksum and not a short palette.
  FixPngCrcs(&png.File);
  const struct {
    const char* Name;
    Fixture F;
  } rows[] = {{"GIF", GifFile(picture, gif)},
              {"BMP", blackPast(BmpFile(picture, bmp), 3)},
              {"PNG", blackPast(png, 2)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ExpectDecodesTo(row.F);
  }
}

}  // namespace
