// The portal's picture shows the whole desktop; each output's saver keeps
// the part that its output shows, found from the outputs' layout.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/wayland/output_layout.h"

namespace {

// Index points into Outputs and may lie past its end, as in the "no such output" row.
struct Row {
  const char* Name;
  std::vector<OutputPlace> Outputs;
  int Index;
  int32_t PictureWidth, PictureHeight;
  bool Found;
  OutputPlace Part;  // when found
};

TEST(OutputLayout, EachOutputFindsItsPartOfTheDesktopPicture) {
  const OutputPlace left{0, 0, 1280, 720}, right{1280, 0, 1280, 720};
  // The expected parts scale the layout's bounds to the picture. At 5120x1440 over a 2560x720
  // layout the factor is 2, so x 1280 becomes 2560. With a leftmost output at -1024, that edge
  // maps to picture x 0. At width 2559 the shared edge falls at 1279.5 and is expected at 1280,
  // leaving 1279 pixels up to the right edge. A 1280x720 picture has half the layout's width but
  // its full height, and is refused.
  const Row rows[] = {
      {"the right of two side by side", {left, right}, 1, 2560, 720, true, {1280, 0, 1280, 720}},
      {"the left of two side by side", {left, right}, 0, 2560, 720, true, {0, 0, 1280, 720}},
      {"a picture at twice the scale", {left, right}, 1, 5120, 1440, true, {2560, 0, 2560, 1440}},
      {"the lower of two stacked",
       {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}}, 1, 1920, 2160, true, {0, 1080, 1920, 1080}},
      {"a layout starting left of zero, smaller output lower down",
       {{-1024, 200, 1024, 768}, {0, 0, 1920, 1080}}, 0, 2944, 1080, true, {0, 200, 1024, 768}},
      {"a picture a pixel short", {left, right}, 1, 2559, 720, true, {1280, 0, 1279, 720}},
      {"a picture of one output only", {left, right}, 1, 1280, 720, false, {}},
      {"an output of no size", {left, {1280, 0, 0, 720}}, 0, 2560, 720, false, {}},
      {"no such output", {left, right}, 2, 2560, 720, false, {}},
      {"no picture", {left, right}, 0, 0, 720, false, {}},
      // Far-flung places: the bounds take 64 bits, the part stays in the picture.
      {"outputs at the ends of the coordinates",
       {{INT32_MIN, 0, INT32_MAX, 720}, {INT32_MAX - 1280, 0, 1280, 720}}, 1, 16384, 1, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    OutputPlace part;
    const bool found = OutputPart(row.Outputs.data(), static_cast<int>(row.Outputs.size()),
                                  row.Index, row.PictureWidth, row.PictureHeight, &part);
    EXPECT_EQ(found, row.Found);
    // The part is compared only when both sides say found, so a wrong verdict is reported once, by
    // the check above.
    if (found && row.Found) {
      EXPECT_EQ(part.X, row.Part.X);
      EXPECT_EQ(part.Y, row.Part.Y);
      EXPECT_EQ(part.Width, row.Part.Width);
      EXPECT_EQ(part.Height, row.Part.Height);
    }
  }
}

}  // namespace
