// Hostile picture files: each fails cleanly, without reading or writing
// outside its buffers (the tests run under the sanitizers in the fuzz
// replay too) and without allocating for sizes the file only claims.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/picture/picture_decode.h"
#include "tests/platform/posix/picture/fixtures.h"

namespace {

bool Decodes(const Bytes& file, uint64_t maxPixels = MaxPicturePixels) {
  DecodedPicture picture;
  const bool decoded = DecodePicture(file.data(), file.size(), &picture, maxPixels);
  const bool empty = picture.Rgba == nullptr && picture.Width == 0 && picture.Height == 0;
  FreeDecodedPicture(&picture);
  EXPECT_EQ(decoded, !empty);
  return decoded;
}

void Set16Le(Bytes* f, size_t at, uint32_t v) { (*f)[at] = v & 255, (*f)[at + 1] = v >> 8 & 255; }
void Set16Be(Bytes* f, size_t at, uint32_t v) { (*f)[at] = v >> 8 & 255, (*f)[at + 1] = v & 255; }
void Set32(Bytes* f, size_t at, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) (*f)[at + i] = v >> (bigEndian ? 24 - 8 * i : 8 * i) & 255;
}

// Where a JPEG's frame header keeps its height (width follows).
size_t JpegSofHeight(const Bytes& f) {
  for (size_t i = 2; i + 9 < f.size(); ++i) {
    if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2)) return i + 5;
  }
  return 0;
}

// The good files every hostile one is made from.
struct Goods {
  Bytes Bmp = BmpFile(MakeIndexed(16, 16, 200), {8, 40, false}).File;
  Bytes Png = PngFile(MakeIndexed(16, 16, 12), {PngLayout::Rgba8}).File;
  Bytes Gif = GifFile(MakeIndexed(16, 16, 12), {}).File;
  Bytes Jpeg = JpegFile(64, 64, false).File;
  Bytes Webp = WebpFile(MakeIndexed(16, 16, 12)).File;
};

TEST(PictureHostile, TruncatedFilesOfEveryFormatFail) {
  const Goods g;
  const struct {
    const char* Name;
    const Bytes& File;
  } rows[] = {{"BMP", g.Bmp}, {"PNG", g.Png}, {"GIF", g.Gif}, {"JPEG", g.Jpeg}, {"WebP", g.Webp}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ASSERT_TRUE(Decodes(row.File));
    // Cut in the header, in the middle, and just before the end of the data.
    for (size_t keep : {size_t{1}, size_t{12}, size_t{30}, row.File.size() / 2,
                        row.File.size() - 20}) {
      SCOPED_TRACE(keep);
      EXPECT_FALSE(Decodes(Cut(row.File, keep)));
    }
  }
}

TEST(PictureHostile, AHeaderThatClaimsAHugePictureFailsBeforeAllocating) {
  const Goods g;
  Bytes bmp = g.Bmp, bmpTall = g.Bmp, png = g.Png, gif = g.Gif, jpeg = g.Jpeg, webp = g.Webp;
  Set32(&bmp, 18, 60000, false), Set32(&bmp, 22, 60000, false);
  // Top-down, as tall as a 32-bit count allows.
  Set32(&bmpTall, 22, 0x80000000u, false);
  Set32(&png, 16, 60000, true), Set32(&png, 20, 60000, true);
  FixPngCrcs(&png);
  Set16Le(&gif, 6, 60000), Set16Le(&gif, 8, 60000);
  const size_t sof = JpegSofHeight(jpeg);
  ASSERT_NE(sof, 0u);
  Set16Be(&jpeg, sof, 60000), Set16Be(&jpeg, sof + 2, 60000);
  // A lossless WebP holds sides of up to 16384 in 14 bits each, minus one.
  ASSERT_EQ(webp[20], 0x2F);
  const uint32_t sides = (16383u) | (16383u << 14) | (webp[24] & 0xF0u) << 24;
  Set32(&webp, 21, sides, false);
  const struct {
    const char* Name;
    const Bytes& File;
  } rows[] = {{"BMP", bmp}, {"BMP top-down", bmpTall}, {"PNG", png},
              {"GIF screen", gif}, {"JPEG", jpeg}, {"WebP", webp}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_FALSE(Decodes(row.File));
  }
}

// The pixel limit itself, on small files: a picture at the limit decodes,
// one pixel over it does not.
TEST(PictureHostile, ThePixelLimitHoldsForEveryFormat) {
  const Goods g;
  Bytes gifFrame = GifFile(MakeIndexed(16, 16, 12), {}).File;
  // A GIF's image may claim more than its screen; it is decoded whole, so
  // it too is held to the limit.
  Set16Le(&gifFrame, 6, 4), Set16Le(&gifFrame, 8, 4);
  const struct {
    const char* Name;
    const Bytes& File;
    uint64_t Pixels;
  } rows[] = {{"BMP", g.Bmp, 256},   {"PNG", g.Png, 256},     {"GIF", g.Gif, 256},
              {"JPEG", g.Jpeg, 4096}, {"WebP", g.Webp, 256}, {"GIF image", gifFrame, 256}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(Decodes(row.File, row.Pixels));
    EXPECT_FALSE(Decodes(row.File, row.Pixels - 1));
  }
}

TEST(PictureHostile, BrokenStructuresFail) {
  const Goods g;
  Bytes bmpZeroWidth = g.Bmp, pngZeroWidth = g.Png, gifZeroScreen = g.Gif, jpegZeroWidth = g.Jpeg;
  Set32(&bmpZeroWidth, 18, 0, false);
  Set32(&pngZeroWidth, 16, 0, true);
  FixPngCrcs(&pngZeroWidth);
  Set16Le(&gifZeroScreen, 6, 0);
  Set16Be(&jpegZeroWidth, JpegSofHeight(g.Jpeg) + 2, 0);
  // LZW codes past the table: a minimum code size of 2 makes 3-bit codes,
  // and all-ones bytes give code 7 where at most 6 can exist.
  Bytes gifLzw = GifFile(MakeIndexed(4, 4, 4), {}).File;
  const size_t image = gifLzw.size() - 1 - 1;  // before the block end and ';'
  size_t lzw = 0;
  for (size_t i = 13; i < gifLzw.size(); ++i) {
    if (gifLzw[i] == ',') {
      lzw = i + 10;
      break;
    }
  }
  ASSERT_NE(lzw, 0u);
  ASSERT_EQ(gifLzw[lzw], 2);
  for (size_t i = lzw + 2; i < image; ++i) gifLzw[i] = 0xFF;
  // A BMP whose pixels start past its end, and one whose header is longer
  // than the file.
  Bytes bmpOffset = g.Bmp, bmpHeader = g.Bmp;
  Set32(&bmpOffset, 10, static_cast<uint32_t>(g.Bmp.size()) + 1, false);
  Set32(&bmpHeader, 14, 0x7FFFFFF0u, false);
  const struct {
    const char* Name;
    Bytes File;
  } rows[] = {
      {"empty file", {}},
      {"signature alone", {'G', 'I', 'F', '8', '9', 'a'}},
      {"BMP zero width", bmpZeroWidth},
      {"PNG zero width", pngZeroWidth},
      {"GIF zero-width screen", gifZeroScreen},
      {"JPEG zero width", jpegZeroWidth},
      {"GIF garbage LZW", gifLzw},
      {"BMP pixels past the end", bmpOffset},
      {"BMP header past the end", bmpHeader},
      {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_FALSE(Decodes(row.File));
  }
}

}  // namespace
