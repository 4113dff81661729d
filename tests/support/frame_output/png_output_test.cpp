// The numbered names of the frames the offscreen host writes.
#include <gtest/gtest.h>

#include "support/frame_output/png_output.h"

TEST(PngOutput, NumberedNamesSitBesideTheLastFrame) {
  EXPECT_EQ(NumberedFramePath("out/frame.png", 123), "out/frame-000123.png");
  EXPECT_EQ(NumberedFramePath("a.b/shot.PNG", 7), "a.b/shot-000007.PNG");
  EXPECT_EQ(NumberedFramePath("f.png", 1234567), "f-1234567.png");
}
