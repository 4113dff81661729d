// Scaling a decoded picture into a bitmap: the box filter that first brings
// a far larger picture near the bitmap's size, and the bitmap's own limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/platform.h"
#include "platform/posix/picture/box_reduce.h"
#include "platform/posix/picture/render_picture.h"

namespace {

using PixelFunction = std::function<void(uint32_t x, uint32_t y, uint8_t* rgba)>;

// Returns a picture whose pixels come from malloc, for the caller to release with
// FreeDecodedPicture. The memory starts out unset, so the callback must write all four bytes of
// its pixel. Widening to size_t before the first multiplication keeps the size and the offsets out
// of 32-bit arithmetic.
DecodedPicture MakePicture(uint32_t width, uint32_t height, const PixelFunction& pixel) {
  DecodedPicture p;
  p.Width = width;
  p.Height = height;
  p.Rgba = static_cast<uint8_t*>(std::malloc(size_t{width} * height * 4));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) pixel(x, y, p.Rgba + (size_t{y} * width + x) * 4);
  }
  return p;
}

void Set(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// Compares exactly, with no tolerance, so rounding in the filter is tested too. The int casts make
// a failure print numbers rather than characters.
testing::AssertionResult PixelIs(const DecodedPicture& p, uint32_t x, uint32_t y, uint8_t r,
                                 uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t* q = p.Rgba + (size_t{y} * p.Width + x) * 4;
  if (q[0] == r && q[1] == g && q[2] == b && q[3] == a) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(q[0]) << " "
                                     << int(q[1]) << " " << int(q[2]) << " " << int(q[3]);
}

// The factor is From divided by To * Span, rounded up: 512 * 4 is 2048, so 2048 needs 1, 2049
// needs 2 and 4097 needs 3. A target of 0 yields 1 instead of a division by zero.
TEST(ShrinkFactor, BringsASideWithinTheSpanOfTheTarget) {
  const struct {
    uint32_t From, To, Span, Factor;
  } rows[] = {
      {1, 512, 4, 1},     {2048, 512, 4, 1}, {2049, 512, 4, 2}, {4096, 512, 4, 2},
      {4097, 512, 4, 3},  {65535, 512, 4, 32}, {65535, 1, 4, 16384}, {100, 0, 4, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.From << " to " << row.To);
    const uint32_t factor = ShrinkFactor(row.From, row.To, row.Span);
    EXPECT_EQ(factor, row.Factor);
    // The reduced side is rounded up because a partly filled last block still makes a pixel: 4097
    // by 3 leaves 1366, within 2048, while a factor of 2 would leave 2049. For a target of 0 the
    // bound would be 0, which no picture can meet.
    if (row.To) {
      EXPECT_LE((row.From + factor - 1) / factor, row.To * row.Span);
    }
  }
}

// Alpha itself is a plain mean: 255 and 0 give 127.5, rounded to 128. Where both alphas are 0
// there is no weight to divide by, so the colours count equally, and red with green gives 188,
// 188, 0.
TEST(BoxReduce, MeansAreTakenInLinearLightWeightedByAlpha) {
  const struct {
    const char* Name;
    uint8_t Left[4], Right[4];
    uint8_t Mean[4];
  } rows[] = {
      // Linear 0.5 is sRGB 187.5: a plain mean of the codes would give 128.
      {"black and white", {0, 0, 0, 255}, {255, 255, 255, 255}, {188, 188, 188, 255}},
      {"a transparent pixel gives no colour", {0, 0, 255, 255}, {255, 0, 0, 0}, {0, 0, 255, 128}},
      {"a transparent block keeps its colour", {255, 0, 0, 0}, {0, 255, 0, 0}, {188, 188, 0, 0}},
      {"one colour stays itself", {37, 141, 222, 255}, {37, 141, 222, 255}, {37, 141, 222, 255}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    DecodedPicture in = MakePicture(2, 1, [&](uint32_t x, uint32_t, uint8_t* p) {
      std::memcpy(p, x ? row.Right : row.Left, 4);
    });
    DecodedPicture out;
    ASSERT_TRUE(BoxReduce(in, 2, 1, &out));
    ASSERT_EQ(out.Width, 1u);
    ASSERT_EQ(out.Height, 1u);
    EXPECT_TRUE(PixelIs(out, 0, 0, row.Mean[0], row.Mean[1], row.Mean[2], row.Mean[3]));
    FreeDecodedPicture(&out);
    FreeDecodedPicture(&in);
  }
}

// 5 x 3 by 2 x 2: the last column and row of blocks hold what is left.
TEST(BoxReduce, EdgeBlocksHoldThePixelsLeft) {
  DecodedPicture in = MakePicture(5, 3, [](uint32_t x, uint32_t y, uint8_t* p) {
    // The corner meets the two conditions below as well, so it has to be tested first. Each block
    // is of one colour, so its mean must be that colour exactly; a neighbour mixed in, or a
    // division by 4 instead of the pixels present, would show. The corner's alpha of 77 would drop
    // to 19.
    if (x == 4 && y == 2) return Set(p, 10, 200, 30, 77);
    if (x == 4) return Set(p, 90, 91, 92, 255);
    if (y == 2) return Set(p, 0, 0, 0, 128);
    Set(p, 255, 255, 255, 255);
  });
  DecodedPicture out;
  ASSERT_TRUE(BoxReduce(in, 2, 2, &out));
  ASSERT_EQ(out.Width, 3u);
  ASSERT_EQ(out.Height, 2u);
  EXPECT_TRUE(PixelIs(out, 0, 0, 255, 255, 255, 255));
  EXPECT_TRUE(PixelIs(out, 2, 0, 90, 91, 92, 255));  // one column, two rows
  EXPECT_TRUE(PixelIs(out, 1, 1, 0, 0, 0, 128));     // two columns, one row
  EXPECT_TRUE(PixelIs(out, 2, 1, 10, 200, 30, 77));  // the corner pixel alone
  FreeDecodedPicture(&out);
  FreeDecodedPicture(&in);
}

// Bottom-up rows of blue, green, red, x.
const uint8_t* BitmapPixel(const uint8_t* bits, int32_t width, int32_t height, int32_t x,
                           int32_t topRow) {
  return bits + (static_cast<size_t>(height - 1 - topRow) * width + x) * 4;
}

// A picture far wider than the bitmap goes through the box filter first;
// one just within the span does not. Of the same gradient, both must look
// alike.
TEST(RenderDecodedPicture, AFarLargerPictureLooksAsOneWithinTheSpan) {
  // The inner lambda copies width because it is called after the outer one has returned. Colour
  // depends on the position relative to the width, so both pictures show the same ramp: the last
  // column of 8192 gives 8191 * 256 / 8192 = 255.
  const auto gradient = [](uint32_t width) {
    return [width](uint32_t x, uint32_t y, uint8_t* p) {
      Set(p, static_cast<uint8_t>(x * 256 / width), static_cast<uint8_t>(255 - x * 256 / width),
          static_cast<uint8_t>(y * 64), 255);
    };
  };
  // At a span of 4, 2048 is the widest side that a 512 target takes with a factor of 1; 8192 gives
  // a factor of 4.
  DecodedPicture direct = MakePicture(2048, 4, gradient(2048));
  DecodedPicture boxed = MakePicture(8192, 4, gradient(8192));
  uint8_t *directBits = nullptr, *boxedBits = nullptr;
  PlatformBitmap* directBitmap = RenderDecodedPicture(direct, 512, 512, &directBits);
  PlatformBitmap* boxedBitmap = RenderDecodedPicture(boxed, 512, 512, &boxedBits);
  ASSERT_NE(directBitmap, nullptr);
  ASSERT_NE(boxedBitmap, nullptr);
  int worst = 0;
  for (size_t i = 0; i < size_t{512} * 512 * 4; ++i) {
    // Every fourth byte is the unused x, which carries no colour. The bytes are promoted to int
    // before subtracting, so a negative difference survives until abs.
    if (i % 4 != 3) worst = std::max(worst, std::abs(directBits[i] - boxedBits[i]));
  }
  EXPECT_LE(worst, 3);
  // The gradient runs left to right: red grows, green falls.
  const uint8_t* left = BitmapPixel(boxedBits, 512, 512, 16, 256);
  const uint8_t* right = BitmapPixel(boxedBits, 512, 512, 495, 256);
  // Column 16 of 512 lies where the ramp has red near 8 and green near 247; column 495 mirrors it.
  // The bounds of 30 and 225 leave room for scaling, yet a mirrored picture or swapped channels
  // would fail.
  EXPECT_LT(left[2], 30);
  EXPECT_GT(left[1], 225);
  EXPECT_GT(right[2], 225);
  EXPECT_LT(right[1], 30);
  PlatformDeleteBitmap(directBitmap);
  PlatformDeleteBitmap(boxedBitmap);
  FreeDecodedPicture(&direct);
  FreeDecodedPicture(&boxed);
}

TEST(RenderDecodedPicture, TheBitmapIsHeldToThePictureLimits) {
  // With a single opaque colour, every pixel of any bitmap size has the same expected value, give
  // or take 1 for rounding.
  DecodedPicture picture = MakePicture(3, 2, [](uint32_t, uint32_t, uint8_t* p) {
    Set(p, 200, 100, 50, 255);
  });
  // Each side must be from 1 to 65535. In the last row both sides pass that test, so only the
  // pixel count can refuse it: 8192 * 8193 is 8192 more than 8192 * 8192.
  const struct {
    int32_t Width, Height;
    bool Made;
  } rows[] = {
      {1, 1, true},      {65535, 1, true},  {1, 65535, true},   {0, 512, false},
      {512, 0, false},   {-1, 512, false},  {65536, 1, false},  {1, 65536, false},
      {8192, 8193, false},  // one row over 64 Mi pixels
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height);
    uint8_t* bits = nullptr;
    PlatformBitmap* bitmap = RenderDecodedPicture(picture, row.Width, row.Height, &bits);
    EXPECT_EQ(bitmap != nullptr, row.Made);
    if (bitmap) {
      // The last pixel in memory shows that the bitmap is filled to its end. The cast comes first
      // because braces reject a signed value for size_t; a bitmap that was made has a positive
      // width.
      const uint8_t* last = bits + (size_t{static_cast<uint32_t>(row.Width)} * row.Height - 1) * 4;
      EXPECT_NEAR(last[0], 50, 1);
      EXPECT_NEAR(last[1], 100, 1);
      EXPECT_NEAR(last[2], 200, 1);
    }
    // Refused sizes arrive here with a null bitmap, so the call has to accept one.
    PlatformDeleteBitmap(bitmap);
  }
  FreeDecodedPicture(&picture);
}

}  // namespace
