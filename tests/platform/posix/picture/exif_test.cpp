// A JPEG's Exif orientation: the eight orientations come out upright, and
// Exif blocks whose offsets and counts lie decode like a file without one.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/picture/picture_decode.h"
#include "tests/platform/posix/picture/fixtures.h"

namespace {

// The stored picture is 32 × 16 of quadrants: red, green / blue, white.
constexpr uint32_t StoredWidth = 32, StoredHeight = 16;

// The colour (R, G, B, W) in the middle of each quadrant of a decoded
// picture, top-left, top-right, bottom-left, bottom-right; '?' for none.
std::string Quadrants(const DecodedPicture& p) {
  std::string out;
  for (uint32_t qy : {0u, 1u}) {
    for (uint32_t qx : {0u, 1u}) {
      const uint32_t x = p.Width / 4 + qx * p.Width / 2, y = p.Height / 4 + qy * p.Height / 2;
      const uint8_t* c = p.Rgba + (size_t{y} * p.Width + x) * 4;
      const bool r = c[0] > 200, g = c[1] > 200, b = c[2] > 200;
      out += r && g && b ? 'W' : r && !g && !b ? 'R' : g && !r && !b ? 'G' : b && !r && !g ? 'B' : '?';
    }
  }
  return out;
}

struct Decoded {
  bool Ok = false;
  uint32_t Width = 0, Height = 0;
  std::string Quadrants;
};

Decoded DecodeWithApp1(const Bytes& app1, uint64_t maxPixels = MaxPicturePixels) {
  const Bytes file = JpegFile(StoredWidth, StoredHeight, false, false, app1).File;
  DecodedPicture p;
  Decoded d;
  d.Ok = DecodePicture(file.data(), file.size(), &p, maxPixels);
  if (d.Ok) d.Width = p.Width, d.Height = p.Height, d.Quadrants = Quadrants(p);
  FreeDecodedPicture(&p);
  return d;
}

void ExpectUpright(const Decoded& d) {
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Width, StoredWidth);
  EXPECT_EQ(d.Height, StoredHeight);
  EXPECT_EQ(d.Quadrants, "RGBW");
}

TEST(PictureExif, EveryOrientationComesOutUpright) {
  // What a viewer shows for each orientation of the stored quadrants.
  const struct {
    int Orientation;
    bool Turned;
    const char* Shown;
  } rows[] = {
      {1, false, "RGBW"},  // as stored
      {2, false, "GRWB"},  // mirrored left to right
      {3, false, "WBGR"},  // half turn
      {4, false, "BWRG"},  // upside down
      {5, true, "RBGW"},   // mirrored along the main diagonal
      {6, true, "BRWG"},   // stored lying on its left side: turned clockwise
      {7, true, "WGBR"},   // mirrored along the other diagonal
      {8, true, "GWRB"},   // stored lying on its right side: turned anticlockwise
  };
  for (const auto& row : rows) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::to_string(row.Orientation) + (bigEndian ? " MM" : " II"));
      // Another tag first, as cameras write them.
      const Decoded d = DecodeWithApp1(
          ExifSegment({{0x010F, 2, 4, 0x41424300}, {0x0112, 3, 1, uint32_t(row.Orientation)}},
                      bigEndian));
      ASSERT_TRUE(d.Ok);
      EXPECT_EQ(d.Width, row.Turned ? StoredHeight : StoredWidth);
      EXPECT_EQ(d.Height, row.Turned ? StoredWidth : StoredHeight);
      EXPECT_EQ(d.Quadrants, row.Shown);
    }
  }
}

TEST(PictureExif, ATurnedPictureKeepsThePixelLimit) {
  const Bytes turned = ExifSegment({{0x0112, 3, 1, 6}}, false);
  EXPECT_TRUE(DecodeWithApp1(turned, StoredWidth * StoredHeight).Ok);
  EXPECT_FALSE(DecodeWithApp1(turned, StoredWidth * StoredHeight - 1).Ok);
}

// Where the parts of an ExifSegment lie, counted from the segment's start.
constexpr size_t Tiff = 6, Ifd0Offset = Tiff + 4, EntryCount = Tiff + 8, FirstEntry = EntryCount + 2;

void Put32Le(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16Le(Bytes* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<uint8_t>(v), (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(PictureExif, LyingExifDecodesAsIfThereWereNone) {
  const Bytes good = ExifSegment({{0x0112, 3, 1, 6}}, false);
  const Bytes other = ExifSegment({{0x010F, 2, 4, 0}}, false);  // no orientation in IFD0
  Bytes ifdPastEnd = good, ifdFarPastEnd = good, countPastEnd = other, ifdLoop = other,
        ifdOnHeader = good, hugeCount = good, longType = good, zero = good, nine = good,
        badMagic = good, bigLittle = good, cut = good, noZeros = good;
  Put32Le(&ifdPastEnd, Ifd0Offset, static_cast<uint32_t>(good.size() - Tiff));
  Put32Le(&ifdFarPastEnd, Ifd0Offset, 0xFFFFFFFF);
  Put16Le(&countPastEnd, EntryCount, 0xFFFF);
  // IFD0's next-IFD offset names IFD0 itself.
  Put32Le(&ifdLoop, FirstEntry + 12, 8);
  Put32Le(&ifdOnHeader, Ifd0Offset, 0);  // "II" read as an entry count
  Put32Le(&hugeCount, FirstEntry + 4, 0x80000000u);
  Put16Le(&longType, FirstEntry + 2, 4);
  Put16Le(&zero, FirstEntry + 8, 0);
  Put16Le(&nine, FirstEntry + 8, 9);
  Put16Le(&badMagic, Tiff + 2, 43);
  bigLittle[Tiff] = 'M';  // "MI"
  cut.resize(FirstEntry + 8);  // the entry ends inside its value
  noZeros[4] = 'x';
  const struct {
    const char* Name;
    const Bytes& Segment;
  } rows[] = {
      {"IFD0 at the end", ifdPastEnd},
      {"IFD0 at 2^32 - 1", ifdFarPastEnd},
      {"65535 entries in a segment of one", countPastEnd},
      {"a loop of IFD offsets", ifdLoop},
      {"IFD0 on the header", ifdOnHeader},
      {"orientation count 2^31", hugeCount},
      {"orientation as a LONG", longType},
      {"orientation 0", zero},
      {"orientation 9", nine},
      {"TIFF magic 43", badMagic},
      {"byte order MI", bigLittle},
      {"cut inside the entry", cut},
      {"Exif without its zero bytes", noZeros},
      {"only the Exif header", Bytes{'E', 'x', 'i', 'f', 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ExpectUpright(DecodeWithApp1(row.Segment));
  }
}

}  // namespace
