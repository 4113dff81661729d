// TGA decoding, its messages and the conversion to RGBA (no GL needed).
#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "formats/texture_rgba.h"
#include "formats/tga.h"
#include "tests/formats/fixtures.h"
#include "tests/support/message_capture.h"

namespace {

// Each test builds TGA bytes in memory, wraps them as entry 1 of a container and checks what the
// decoder makes of them. Decode gives the bare status from DecodeTga, while the two message tests
// call ReadTga, which returns false and shows a text. Decoded pixels are then compared directly
// through PixelsOf, or after a conversion through Rgba. Captured messages are shared by the whole
// process, so the fixture clears them before each test. AnySide is the largest value a 16-bit
// width or height can hold, so with it the side limit refuses nothing.
constexpr uint32_t AnySide = 65535;

// Decodes one image stored as entry 1 of a container.
TgaStatus Decode(TextureImage& image, const Bytes& tga, uint32_t maxSide = AnySide) {
  BflyFile file;
  // The ASSERT macros return without a value and so cannot be used in a function that returns a
  // status. A broken fixture is recorded by hand instead, and NoFile also fails the caller's
  // comparison.
  if (!OpenBytes(file, BflyWith({}, {{tga, 1, 0}}), "image.bfly") || !file.SelectEntry(1)) {
    ADD_FAILURE() << "fixture";
    return TgaStatus::NoFile;
  }
  return DecodeTga(image, &file, maxSide);
}

// Needs a decoded image, since it reads through Pixels. Rows follow each other without padding: 2
// × 2 at 24 bits is 2 · 2 · 3 = 12 bytes.
Bytes PixelsOf(const TextureImage& image) {
  const std::size_t size = image.Width * image.Height * (image.BitsPerPixel / 8);
  return Bytes(image.Pixels.get(), image.Pixels.get() + size);
}

// A refused conversion is recorded as a failure but still returns the buffer, so the caller can go
// on indexing it.
Bytes Rgba(const TextureImage& image, uint32_t mode) {
  Bytes out(image.Width * image.Height * 4);
  EXPECT_TRUE(ConvertToRgba(image, mode, out.data()));
  return out;
}

class TgaTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCapturedMessages(); }
};

TEST_F(TgaTest, UncompressedSwapsBlueAndRedKeepingOrder) {
  // 2 × 2, stored blue, green, red; the top-left origin bit changes nothing.
  const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (uint8_t descriptor : {0x00, 0x20}) {
    SCOPED_TRACE(int(descriptor));
    Bytes tga = TgaHeader(2, 2, 2, 24, descriptor);
    tga.insert(tga.end(), stored.begin(), stored.end());
    TextureImage image;
    ASSERT_EQ(Decode(image, tga), TgaStatus::Ok);
    EXPECT_EQ(image.Width, 2u);
    EXPECT_EQ(image.Height, 2u);
    EXPECT_EQ(image.BitsPerPixel, 24u);
    // The first pixel's 1, 2, 3 comes out as 3, 2, 1. The row made of 7 to 12 stays behind the row
    // made of 1 to 6 for both descriptors, so no flip takes place.
    EXPECT_EQ(PixelsOf(image), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
  }
}

TEST_F(TgaTest, ThirtyTwoBitKeepsAlphaInPlace) {
  TextureImage plain, packed;
  ASSERT_EQ(Decode(plain, TgaUncompressed(2, 1, 32, {1, 2, 3, 40, 5, 6, 7, 80})), TgaStatus::Ok);
  EXPECT_EQ(PixelsOf(plain), (Bytes{3, 2, 1, 40, 7, 6, 5, 80}));
  // Header 0x81 is 129, a run of 129 − 127 = 2 pixels. The alpha 40 must be repeated along with
  // the colour.
  ASSERT_EQ(Decode(packed, TgaRunLength(2, 1, 32, {0x81, 1, 2, 3, 40})), TgaStatus::Ok);
  EXPECT_EQ(PixelsOf(packed), (Bytes{3, 2, 1, 40, 3, 2, 1, 40}));
}

TEST_F(TgaTest, RunLengthPacketBoundaries) {
  struct Row {
    const char* name;
    uint32_t width, height;
    Bytes packets;
    TgaStatus status;
    Bytes firstAndLast;  // red of the first and of the last pixel
  };
  // A header up to 127 announces header + 1 raw pixels, and one from 128 up repeats a single pixel
  // header − 127 times. So 127 carries 128 pixels, 128 repeats once and 255 repeats 128 times. In
  // the rows that end one past the end, 2 + 3 = 5 pixels meet an image of 4.
  const Row rows[] = {
      {"run 255 repeats 128 times", 128, 1, {255, 0, 0, 9}, TgaStatus::Ok, {9, 9}},
      {"run 255 into 127 pixels", 127, 1, {255, 0, 0, 9}, TgaStatus::TooManyPixels, {}},
      {"raw 127 carries 128 pixels", 128, 1,
       [] { Bytes b = {127}; for (int i = 0; i < 128; ++i) b.insert(b.end(), {0, 0, uint8_t(i)}); return b; }(),
       TgaStatus::Ok, {0, 127}},
      {"header 0 is one raw pixel", 1, 1, {0, 0, 0, 5}, TgaStatus::Ok, {5, 5}},
      {"header 128 repeats once", 1, 1, {128, 0, 0, 6}, TgaStatus::Ok, {6, 6}},
      {"packets cross rows", 3, 2, {0x82, 0, 0, 1, 0x82, 0, 0, 2}, TgaStatus::Ok, {1, 2}},
      {"last packet ends on the last pixel", 2, 2, {0x81, 0, 0, 1, 1, 0, 0, 2, 0, 0, 3},
       TgaStatus::Ok, {1, 3}},
      {"last run one past the end", 2, 2, {0x81, 0, 0, 1, 0x82, 0, 0, 2},
       TgaStatus::TooManyPixels, {}},
      {"last raw packet one past the end", 2, 2, {0x81, 0, 0, 1, 2, 0, 0, 2, 0, 0, 3, 0, 0, 4},
       TgaStatus::TooManyPixels, {}},
      {"bytes after the last packet are ignored", 1, 1, {0x80, 0, 0, 7, 0xFF, 0xFF}, TgaStatus::Ok,
       {7, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextureImage image;
    ASSERT_EQ(Decode(image, TgaRunLength(row.width, row.height, 24, row.packets)), row.status);
    if (row.status != TgaStatus::Ok) {
      // A refused image must own no pixels. The loop moves on here because PixelsOf would read
      // through the null pointer.
      EXPECT_FALSE(image.Pixels);
      continue;
    }
    const Bytes pixels = PixelsOf(image);
    EXPECT_EQ(pixels.front(), row.firstAndLast[0]);
    // The packets store blue as 0 and put the value in red. After the swap the last byte is blue
    // and the third from the end is red, which shows that the swap reaches the last pixel.
    EXPECT_EQ(pixels[pixels.size() - 1], 0);
    EXPECT_EQ(pixels[pixels.size() - 3], row.firstAndLast[1]);
  }
}

TEST_F(TgaTest, EveryFailureShowsItsMessage) {
  // The bytes are taken by value, so each changed header starts from an intact copy of the good
  // image.
  auto with = [](Bytes b, std::size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  const Bytes good = TgaSolid(2, 2, 1, 2, 3);
  struct Row {
    const char* name;
    Bytes tga;
    uint32_t maxSide;
    const char* text;
    const char* caption;
  };
  // The offsets are those of the 18-byte TGA header: 0 identification length, 1 colour map, 2
  // image type, 8 to 11 origin, 12 width, 14 height, 16 bits per pixel. The two images over the
  // limit have no pixel data at all, so the size must be refused before the data is measured, or
  // the message would be another one. In the packet rows, a raw header of 1 needs 6 bytes and
  // finds 5, and 0x80 fills one of two pixels before the data ends.
  const Row rows[] = {
      {"file header cut", Bytes(good.begin(), good.begin() + 11), AnySide,
       "Could not read file header", "ERROR"},
      {"identification field", with(good, 0, 4), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"colour map", with(good, 1, 1), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"colour-mapped type", with(good, 2, 1), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"grey type", with(good, 2, 3), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"x origin", with(good, 8, 1), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"y origin", with(good, 11, 1), AnySide, "TGA file be type 2 or type 10 ", "Invalid Image"},
      {"info header cut", Bytes(good.begin(), good.begin() + 17), AnySide,
       "Could not read info header", "ERROR"},
      {"width 0", with(good, 12, 0), AnySide, "Invalid texture information", "ERROR"},
      {"height 0", with(good, 14, 0), AnySide, "Invalid texture information", "ERROR"},
      {"16 bits", with(good, 16, 16), AnySide, "Invalid texture information", "ERROR"},
      {"8 bits", with(good, 16, 8), AnySide, "Invalid texture information", "ERROR"},
      {"wider than the GL holds", TgaHeader(2, 4097, 1, 24), 4096, "Invalid texture information", "ERROR"},
      {"taller than the GL holds", TgaHeader(10, 1, 65535, 32), 4096, "Invalid texture information", "ERROR"},
      {"pixels cut", Bytes(good.begin(), good.end() - 1), AnySide, "Could not read image data", "ERROR"},
      {"raw packet cut", TgaRunLength(2, 1, 24, {1, 0, 0, 1, 0, 0}), AnySide,
       "Could not read image data", "ERROR"},
      {"run pixel cut", TgaRunLength(2, 1, 24, {0x81, 0, 0}), AnySide, "Could not read from file", "ERROR"},
      {"packet header missing", TgaRunLength(2, 1, 24, {0x80, 0, 0, 1}), AnySide,
       "Could not read RLE header", "ERROR"},
      {"too many pixels", TgaRunLength(2, 1, 24, {0x82, 0, 0, 1}), AnySide, "Too many pixels read", "ERROR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCapturedMessages();
    BflyFile file;
    ASSERT_TRUE(OpenBytes(file, BflyWith({}, {{row.tga, 1, 0}}), "bad.bfly"));
    ASSERT_TRUE(file.SelectEntry(1));
    TextureImage image;
    EXPECT_FALSE(ReadTga(image, &file, row.maxSide));
    EXPECT_FALSE(image.Pixels);
    // Exactly one message per failure. This must stop the test when it fails, because the next
    // line reads element 0.
    ASSERT_EQ(CapturedMessages().size(), 1u);
    EXPECT_EQ(CapturedMessages()[0], (CapturedMessage{row.text, row.caption}));
    EXPECT_EQ(CapturedQuitRequests(), 0);  // the loader's messages are not fatal
  }
}

// A null file and a file object that was never opened are refused alike, each with a message of
// its own.
TEST_F(TgaTest, NoOpenFileShowsItsMessage) {
  TextureImage image;
  EXPECT_FALSE(ReadTga(image, nullptr, AnySide));
  BflyFile closed;
  EXPECT_FALSE(ReadTga(image, &closed, AnySide));
  const CapturedMessage expected{"Could not open texture file", "ERROR"};
  EXPECT_EQ(CapturedMessages(), (std::vector<CapturedMessage>{expected, expected}));
}

// The limit is inclusive: 64 passes a limit of 64, while 4097 is refused at 4096.
TEST_F(TgaTest, SideEqualToTheLimitIsAccepted) {
  TextureImage image;
  EXPECT_EQ(Decode(image, TgaSolid(64, 1, 0, 0, 0), 64), TgaStatus::Ok);
}

TEST_F(TgaTest, AlphaFollowsTheTransparencyMode) {
  // Stored blue, green, red: black, (10, 200, 30), and the key colour again.
  const Bytes stored = {0, 0, 0, 30, 200, 10, 0, 0, 0};
  TextureImage image;
  ASSERT_EQ(Decode(image, TgaUncompressed(3, 1, 24, stored)), TgaStatus::Ok);
  struct Row {
    uint32_t mode;
    Bytes alphas;
  };
  // Mode 1 makes the key colour transparent and the rest opaque. Mode 2 gives (10, 200, 30) an
  // alpha of 200, its largest channel, where the mean would be 80. Mode 7 behaves like mode 0 and
  // leaves everything opaque.
  const Row rows[] = {{1, {0, 255, 0}}, {2, {0, 200, 0}}, {0, {255, 255, 255}}, {7, {255, 255, 255}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    const Bytes rgba = Rgba(image, row.mode);
    EXPECT_EQ((Bytes{rgba[3], rgba[7], rgba[11]}), row.alphas);
    // The mode may change only the alpha; the colour of the middle pixel stays the same in every
    // row.
    EXPECT_EQ((Bytes{rgba[4], rgba[5], rgba[6]}), (Bytes{10, 200, 30}));
  }
}

// The key comes from the image itself and is not a fixed black: here (7, 8, 9) fills all 4 × 3 =
// 12 texels and all of them turn transparent.
TEST_F(TgaTest, ColourKeyOnAOneColourImageIsFullyTransparent) {
  TextureImage image;
  ASSERT_EQ(Decode(image, TgaSolid(4, 3, 9, 8, 7)), TgaStatus::Ok);
  const Bytes rgba = Rgba(image, BflyModeColourKey);
  for (std::size_t n = 0; n < 12; ++n) EXPECT_EQ(rgba[4 * n + 3], 0) << n;
}

TEST_F(TgaTest, ThirtyTwoBitImagesUseTheirOwnStride) {
  // Stored blue, green, red, alpha.
  const Bytes stored = {3, 2, 1, 50, 30, 200, 10, 60, 3, 2, 1, 70};
  struct Row {
    uint8_t descriptor;
    uint32_t mode;
    Bytes rgba;
  };
  // The low four bits of the descriptor count the alpha bits, so 0x08 and 0x28 both give 8 and
  // 0x20 gives none. Modes 1 and 2 replace even a real alpha: the first pixel's 50 becomes 0 or 3.
  // Stepping by three bytes would start the second pixel at that 50.
  const Row rows[] = {
      {0x08, 0, {1, 2, 3, 50, 10, 200, 30, 60, 1, 2, 3, 70}},    // its own alpha
      {0x28, 0, {1, 2, 3, 50, 10, 200, 30, 60, 1, 2, 3, 70}},    // whatever the origin
      {0x08, 1, {1, 2, 3, 0, 10, 200, 30, 255, 1, 2, 3, 0}},     // colour key on red, green, blue
      {0x08, 2, {1, 2, 3, 3, 10, 200, 30, 200, 1, 2, 3, 3}},     // brightness
      // The descriptor gives no alpha bits: the fourth byte is not alpha, and
      // the entry's mode decides as for a 24-bit image.
      {0x00, 0, {1, 2, 3, 255, 10, 200, 30, 255, 1, 2, 3, 255}},
      {0x20, 7, {1, 2, 3, 255, 10, 200, 30, 255, 1, 2, 3, 255}},
      {0x00, 1, {1, 2, 3, 0, 10, 200, 30, 255, 1, 2, 3, 0}},
      {0x00, 2, {1, 2, 3, 3, 10, 200, 30, 200, 1, 2, 3, 3}},
      {0x01, 0, {1, 2, 3, 255, 10, 200, 30, 255, 1, 2, 3, 255}},  // 1 bit is not 8
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "descriptor " << int(row.descriptor) << ", mode " << row.mode);
    Bytes tga = TgaHeader(2, 3, 1, 32, row.descriptor);
    tga.insert(tga.end(), stored.begin(), stored.end());
    TextureImage image;
    ASSERT_EQ(Decode(image, tga), TgaStatus::Ok);
    EXPECT_EQ(Rgba(image, row.mode), row.rgba);
  }
}

TEST_F(TgaTest, AlphaMapGivesItsRedAsAlpha) {
  TextureImage image;
  ASSERT_EQ(Decode(image, TgaUncompressed(2, 1, 24, {3, 2, 1, 6, 5, 4})), TgaStatus::Ok);
  struct Row {
    const char* name;
    Bytes map;
  };
  // The second map pixel has 9 in blue and green and 255 in red, so taking the wrong channel would
  // show. The 32-bit map's own alpha of 1 must not be used either.
  const Row rows[] = {
      {"24-bit map", TgaUncompressed(2, 1, 24, {0, 0, 0, 9, 9, 255})},
      {"32-bit map", TgaUncompressed(2, 1, 32, {7, 7, 0, 1, 9, 9, 255, 1})},
      {"larger map", TgaUncompressed(3, 1, 24, {0, 0, 0, 9, 9, 255, 1, 1, 1})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextureImage map;
    ASSERT_EQ(Decode(map, row.map), TgaStatus::Ok);
    // Coverage is a precondition of the conversion: the map may be larger than the image but not
    // smaller.
    ASSERT_TRUE(AlphaMapCovers(image, map));
    Bytes rgba(8);
    ASSERT_TRUE(ConvertToRgbaWithAlphaMap(image, map, rgba.data()));
    EXPECT_EQ(rgba, (Bytes{1, 2, 3, 0, 4, 5, 6, 255}));
  }
  TextureImage small;
  ASSERT_EQ(Decode(small, TgaSolid(1, 1, 255, 255, 255)), TgaStatus::Ok);
  EXPECT_FALSE(AlphaMapCovers(image, small));
  EXPECT_FALSE(AlphaMapCovers(image, TextureImage{}));
  // Nothing is read from a map that does not cover, or from no image.
  Bytes untouched(8, 0xAB);
  EXPECT_FALSE(ConvertToRgbaWithAlphaMap(image, small, untouched.data()));
  EXPECT_FALSE(ConvertToRgba(TextureImage{}, 0, untouched.data()));
  // Both refused calls were given this buffer, so a single byte written by either would break the
  // pattern.
  EXPECT_EQ(untouched, Bytes(8, 0xAB));
}

}  // namespace
