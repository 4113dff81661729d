/*
 * Encodes small images and takes the resulting files apart again to check packet boundaries,
 * channel order, row order and refusals. RowOfRuns builds a row whose runs are known beforehand,
 * and SplitPackets undoes the run-length coding independently of the encoder, returning both the
 * packet headers and the pixels. The headers show how a row was cut up, the pixels that nothing
 * was lost.
 */
#include "tools/bflywrite/tga_writer.h"

#include <gtest/gtest.h>

namespace {

// Splits a run-length pixel block into its packet headers and decodes it to
// pixels in stored order (blue, green, red as in the file).
struct Packets {
  std::vector<uint8_t> headers;
  std::vector<uint8_t> pixels;
};

// Starts right after the fixed header and reads to the end of the file, so the input must consist
// of whole packets and nothing may follow the pixel data.
Packets SplitPackets(const std::vector<uint8_t>& file, size_t bytes) {
  Packets p;
  size_t at = TgaHeaderSize;
  while (at < file.size()) {
    uint8_t h = file[at++];
    p.headers.push_back(h);
    // The high bit marks a repeated pixel and the low seven bits hold the count less one: 0x84 is
    // one pixel repeated 5 times, 0x02 is 3 pixels stored one by one.
    if (h & 0x80) {
      for (int i = 0; i < (h & 0x7F) + 1; ++i) {
        p.pixels.insert(p.pixels.end(), file.begin() + at, file.begin() + at + bytes);
      }
      at += bytes;
    } else {
      p.pixels.insert(p.pixels.end(), file.begin() + at, file.begin() + at + bytes * (h + 1));
      at += bytes * (h + 1);
    }
  }
  return p;
}

// One row of 24-bit pixels made of runs: each entry is (length, distinct?).
// A distinct stretch has a new colour at every pixel; a run repeats one.
TgaWriteImage RowOfRuns(const std::vector<std::pair<int, bool>>& runs) {
  TgaWriteImage img;
  uint8_t colour = 1;
  for (auto [length, distinct] : runs) {
    for (int i = 0; i < length; ++i) {
      img.Pixels.insert(img.Pixels.end(), {colour, uint8_t(colour + 1), uint8_t(colour + 2)});
      if (distinct) ++colour;
    }
    // Keeps neighbouring stretches apart. With runs of 3 distinct, 5 equal and 1, the colours are
    // 1 2 3, then 5 five times, then 6.
    ++colour;
    img.Width += length;
  }
  img.Height = 1;
  return img;
}

TEST(TgaWriter, RunLengthPacketsSplitAt128) {
  // A packet holds at most 128 pixels. A run of 130 leaves 2 over, again a run (0x81), while 129
  // leaves a single pixel, which goes into a raw packet (0x00).
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> runs;
    std::vector<uint8_t> headers;
  } cases[] = {
      {"one pixel", {{1, false}}, {0x00}},
      {"run of 2", {{2, false}}, {0x81}},
      {"run of 128", {{128, false}}, {0xFF}},
      {"run of 129", {{129, false}}, {0xFF, 0x00}},
      {"run of 130", {{130, false}}, {0xFF, 0x81}},
      {"128 distinct", {{128, true}}, {0x7F}},
      {"129 distinct", {{129, true}}, {0x7F, 0x00}},
      {"distinct then run", {{3, true}, {5, false}, {1, false}}, {0x02, 0x84, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaWriteImage img = RowOfRuns(c.runs);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(EncodeTga(img, TgaCompression::RunLength, &file, &error)) << error;
    EXPECT_EQ(file[2], 10);
    Packets p = SplitPackets(file, 3);
    EXPECT_EQ(p.headers, c.headers);
    ASSERT_EQ(p.pixels.size(), img.Pixels.size());
    for (size_t i = 0; i < img.Pixels.size(); i += 3) {  // stored blue, green, red
      EXPECT_EQ(p.pixels[i], img.Pixels[i + 2]);
      EXPECT_EQ(p.pixels[i + 2], img.Pixels[i]);
    }
  }
}

TEST(TgaWriter, StoresBottomRowFirstInBlueGreenRedOrder) {
  TgaWriteImage img;
  img.Width = 2;
  img.Height = 2;
  img.BitsPerPixel = 32;
  img.Pixels = {1, 2, 3, 4, 5, 6, 7, 8,  // top row
                9, 9, 9, 9, 9, 9, 9, 9};  // bottom row: one run
  for (TgaCompression c : {TgaCompression::Uncompressed, TgaCompression::RunLength}) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(EncodeTga(img, c, &file, &error)) << error;
    EXPECT_EQ(file[12], 2);
    EXPECT_EQ(file[14], 2);
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 8);  // 8 alpha bits, bottom-left origin
    std::vector<uint8_t> stored;
    if (c == TgaCompression::Uncompressed) {
      EXPECT_EQ(file[2], 2);
      stored.assign(file.begin() + TgaHeaderSize, file.end());
    } else {
      Packets p = SplitPackets(file, 4);
      EXPECT_EQ(p.headers, (std::vector<uint8_t>{0x81, 0x01}));  // rows never share a packet
      stored = p.pixels;
    }
    // The bottom row comes first. The top row's first pixel 1 2 3 4 becomes 3 2 1 4: red and blue
    // change places and alpha stays last.
    EXPECT_EQ(stored, (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 9, 3, 2, 1, 4, 7, 6, 5, 8}));
  }
}

TEST(TgaWriter, RefusesImagesTheFormatCannotHold) {
  // Each image has one reason to be refused: no size at all, a depth of 16 bits with its 2 bytes
  // present, and 11 bytes where 2 by 2 pixels need 12.
  TgaWriteImage zero;
  TgaWriteImage depth16;
  depth16.Width = depth16.Height = 1;
  depth16.BitsPerPixel = 16;
  depth16.Pixels = {0, 0};
  TgaWriteImage short_block;
  short_block.Width = short_block.Height = 2;
  short_block.Pixels.resize(11);
  for (const TgaWriteImage* img : {&zero, &depth16, &short_block}) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(EncodeTga(*img, TgaCompression::Uncompressed, &file, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
