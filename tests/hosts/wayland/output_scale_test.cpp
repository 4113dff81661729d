// The buffer a saver surface draws into, for each way a compositor tells an
// output's scale.
#include "hosts/wayland/output_scale.h"

#include <gtest/gtest.h>

#include "hosts/common/options.h"

namespace {

// Builds the output half of a row's inputs. A row passes 0 for both mode sides when the mode is
// not known, and names a transform only for a turned output.
OutputPixels Output(int32_t scale, int32_t modeWidth, int32_t modeHeight,
                    int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL) {
  OutputPixels output;
  output.Scale = scale;
  output.ModeWidth = modeWidth;
  output.ModeHeight = modeHeight;
  output.Transform = transform;
  return output;
}

// One case: the surface's logical size, what the compositor said, and the layout that must come
// out. In Inputs the first number is the fractional scale in 120ths (180 is 1.5, 0 means none was
// said), then whether there is a viewporter.
struct Row {
  const char* Name;
  int LogicalWidth, LogicalHeight;
  ScaleInputs Inputs;
  BufferLayout Expected;
};

TEST(OutputScale, TheBufferHasTheOutputsPixelSize) {
  // Some rows worked through: 853x481 at 150/120 is 1066.25x601.25, so 1066x601. A surface of
  // 853x480 at integer scale 2 would give 1706x960, but it has the shape of the 1280x720 mode, so
  // with a viewporter the mode's own pixels are expected. A quarter turn swaps the mode's sides
  // before they are compared. The hostile mode divides by 16 before multiplying by 9, since the
  // other order would overflow an int.
  const Row rows[] = {
      {"scale 1", 1280, 720, {0, true, Output(1, 1280, 720)}, {1280, 720, 1, false}},
      {"integer scale 2", 1280, 720, {0, true, Output(2, 2560, 1440)}, {2560, 1440, 2, false}},
      {"integer scale 3, no viewporter", 640, 360, {0, false, Output(3, 1920, 1080)},
       {1920, 1080, 3, false}},
      {"integer scale, mode not known", 800, 600, {0, false, Output(2, 0, 0)},
       {1600, 1200, 2, false}},
      {"fractional 1.5 said in 120ths", 1280, 720, {180, true, Output(2, 1920, 1080)},
       {1920, 1080, 1, true}},
      {"fractional 1.25 said, rounded to the nearest pixel", 853, 481,
       {150, true, Output(2, 0, 0)}, {1066, 601, 1, true}},
      {"fractional said, but no viewporter: the integer scale", 1280, 720,
       {180, false, Output(2, 1920, 1080)}, {2560, 1440, 2, false}},
      // A compositor that scales by 1.5 but says only the rounded integer 2.
      {"fractional output, integer said", 853, 480, {0, true, Output(2, 1280, 720)},
       {1280, 720, 1, true}},
      {"fractional output, integer said, no viewporter", 853, 480,
       {0, false, Output(2, 1280, 720)}, {1706, 960, 2, false}},
      {"fractional output turned a quarter", 480, 853,
       {0, true, Output(2, 1280, 720, WL_OUTPUT_TRANSFORM_90)}, {720, 1280, 1, true}},
      {"integer scale on a turned output", 360, 640,
       {0, true, Output(2, 1280, 720, WL_OUTPUT_TRANSFORM_FLIPPED_270)}, {720, 1280, 2, false}},
      // A surface not the output's shape does not take the output's pixels.
      {"surface of another shape", 400, 400, {0, true, Output(1, 1920, 1080)},
       {400, 400, 1, false}},
      {"hostile fractional scale", 1280, 720, {64 * 120, true, Output(1, 0, 0)},
       {MaxSurfaceSide, MaxSurfaceSide, 1, true}},
      {"hostile integer scale", 1280, 720, {0, false, Output(1000, 0, 0)},
       {12 * 1280, 12 * 720, 12, false}},
      {"hostile mode", 1280, 720, {0, true, Output(1, 1 << 30, (1 << 30) / 16 * 9)},
       {MaxSurfaceSide, MaxSurfaceSide, 1, true}},
      {"zero and negative scale", 1280, 720, {0, false, Output(-3, 0, 0)},
       {1280, 720, 1, false}},
      {"empty logical size", 0, 0, {0, false, Output(2, 0, 0)}, {2, 2, 2, false}},
  };
  for (const Row& row : rows) {
    // The expectations below don't stop the loop, so the name tells which row a failure belongs
    // to.
    SCOPED_TRACE(row.Name);
    const BufferLayout got = ChooseBufferLayout(row.LogicalWidth, row.LogicalHeight, row.Inputs);
    EXPECT_EQ(got.Width, row.Expected.Width);
    EXPECT_EQ(got.Height, row.Expected.Height);
    EXPECT_EQ(got.BufferScale, row.Expected.BufferScale);
    // In the rows a viewport goes only with buffer scale 1: the viewport then does all the
    // scaling, and odd sides such as 601 are allowed.
    EXPECT_EQ(got.Viewport, row.Expected.Viewport);
    // The compositor refuses a buffer whose sides are no multiple of its scale.
    EXPECT_EQ(got.Width % got.BufferScale, 0);
    EXPECT_EQ(got.Height % got.BufferScale, 0);
  }
}

}  // namespace
