// bfly make with a mask: the outline the user painted instead of the one
// found, for pictures the finder cannot read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/formats/fixtures.h"
#include "tests/tools/bfly/photograph.h"
#include "tools/bfly/make/make_species.h"
#include "tools/bflywrite/bfly_writer.h"
#include "tools/looks/looks.h"

namespace {

// A many-coloured background with no butterfly to be seen at all, and the
// same with the butterfly on it: whatever the finder makes of them, the mask
// gives the species the painted outline.
TEST(BflyMakeMask, MakesTheSpeciesThePaintedOutlineShows) {
  const struct {
    const char* File;
    bool ButterflyShows;
  } rows[] = {{"Peacock.bfly", false}, {"Swallowtail.bfly", false}, {"Peacock.bfly", true},
              {"ZebraLongwing.bfly", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.File) + (row.ButterflyShows ? ", shown" : ", background only"));
    const cv::Mat top = ShippedTopView(row.File);
    ASSERT_FALSE(top.empty());
    const RgbaPicture picture = row.ButterflyShows ? PhotographOver(top, PhotoBackground::ManyColoured, false)
                                                   : BackgroundOnly(PhotoBackground::ManyColoured);
    const RgbaPicture mask = SilhouetteMask(top);
    MakeOptions options;
    options.Name = "Masked";
    BflyWriteSpec layout;
    MakeReport report;
    std::string found, error;
    if (!row.ButterflyShows) {
      EXPECT_FALSE(MakeSpeciesFromPicture(picture, options, &layout, &report, &found));
    }
    options.Mask = &mask;
    ASSERT_TRUE(MakeSpeciesFromPicture(picture, options, &layout, &report, &found)) << found;
    const std::string made = TestTempPath("masked.bfly");
    ASSERT_TRUE(WriteBflyFile(made, layout, &error)) << error;
    SilhouetteMatch match;
    ASSERT_TRUE(CompareSilhouettes(std::string(SPECIES_DIR) + "/" + row.File, made, 256, "", &match, &error,
                                   true)) << error;
    std::printf("%-18s %-16s IoU %.3f tilt %.1f\n", row.File, row.ButterflyShows ? "shown" : "background only",
                match.DrawnIou, double(report.Tilt));
    EXPECT_GE(match.DrawnIou, 0.85);
    EXPECT_NEAR(report.Tilt, 0.0f, 1.0f);
  }
}

}  // namespace
