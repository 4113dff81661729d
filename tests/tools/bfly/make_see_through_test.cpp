// bfly make on a glasswing whose clear panels show the picture's background:
// the panels come out see-through, and opaque wings keep their alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/formats/fixtures.h"
#include "tests/tools/bfly/photograph.h"
#include "tools/bfly/make/make_species.h"
#include "tools/bfly/make/mask_shape.h"
#include "tools/bfly/make/see_through.h"
#include "tools/bflywrite/bfly_writer.h"
#include "tools/looks/looks.h"

namespace {

const struct {
  PhotoBackground Kind;
  const char* Label;
} kBackgrounds[] = {{PhotoBackground::Plain, "plain"},
                    {PhotoBackground::Leafy, "leafy"},
                    {PhotoBackground::ManyColoured, "many-coloured"}};

// The opacity the species would get, its shape taken from the silhouette
// (so that only the see-through step is measured).
cv::Mat OpacityOf(const RgbaPicture& picture, const RgbaPicture& mask, cv::Mat* shapeMask) {
  ButterflyShape shape;
  std::string found;
  if (!ShapeFromMask(picture, mask, &shape, &found)) {
    ADD_FAILURE() << found;
    return cv::Mat();
  }
  *shapeMask = shape.Mask;
  return WingOpacity(shape.Colour, shape.Mask);
}

// Each clear panel of the glasswing: its glass, a few pixels from the veins
// and the frame, in pieces large enough to be a panel.
std::vector<cv::Mat> Panels(const cv::Mat& top) {
  cv::Mat glass(top.size(), CV_8U);
  for (int y = 0; y < top.rows; ++y) {
    for (int x = 0; x < top.cols; ++x) glass.at<uint8_t>(y, x) = IsGlasswingGlass(top.at<cv::Vec4b>(y, x)) ? 255 : 0;
  }
  cv::erode(glass, glass, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(glass, labels, stats, centroids, 8, CV_32S);
  std::vector<cv::Mat> panels;
  for (int i = 1; i < n; ++i) {
    if (stats.at<int>(i, cv::CC_STAT_AREA) >= 300) panels.push_back(labels == i);
  }
  return panels;
}

double ShareBelowHalf(const cv::Mat& opacity, const cv::Mat& where) {
  const cv::Mat below = (opacity < 0.5f) & where;
  return cv::countNonZero(below) / double(std::max(1, cv::countNonZero(where)));
}

TEST(BflyMakeSeeThrough, GlasswingPanelsLetTheBackgroundThrough) {
  const cv::Mat top = ShippedTopView("Glasswing.bfly");
  ASSERT_FALSE(top.empty());
  const std::vector<cv::Mat> panels = Panels(top);
  // Fore and hind wing on each side, each parted by its veins.
  ASSERT_GE(panels.size(), 4u);
  // Over a many-coloured background what lies under the wing cannot be
  // told, and the panels stay opaque rather than risk holes elsewhere.
  for (const auto& background : {kBackgrounds[0], kBackgrounds[1]}) {
    SCOPED_TRACE(background.Label);
    cv::Mat shape;
    const cv::Mat opacity = OpacityOf(PhotographOver(top, background.Kind, true), SilhouetteMask(top), &shape);
    ASSERT_FALSE(opacity.empty());
    for (size_t i = 0; i < panels.size(); ++i) {
      SCOPED_TRACE("panel " + std::to_string(i));
      const double share = ShareBelowHalf(opacity, panels[i]);
      std::printf("%-14s panel %zu (%d pixels): %.0f%% below one half\n", background.Label, i,
                  cv::countNonZero(panels[i]), share * 100.0);
      EXPECT_GE(share, 0.7);
    }
  }
}

TEST(BflyMakeSeeThrough, OpaqueWingsStayOpaque) {
  const char* const species[] = {"Peacock.bfly",   "RedAdmiral.bfly", "CabbageWhite.bfly", "BlueMorpho.bfly",
                                 "Brimstone.bfly", "Swallowtail.bfly", "CommonBlue.bfly", "Glasswing.bfly"};
  for (const char* file : species) {
    const cv::Mat top = ShippedTopView(file);
    ASSERT_FALSE(top.empty());
    for (const auto& background : kBackgrounds) {
      // The glasswing's panels drawn opaque, as its top view shows them.
      SCOPED_TRACE(std::string(file) + ", " + background.Label);
      cv::Mat shape;
      const cv::Mat opacity = OpacityOf(PhotographOver(top, background.Kind, false), SilhouetteMask(top), &shape);
      ASSERT_FALSE(opacity.empty());
      const double share = ShareBelowHalf(opacity, shape);
      std::printf("%-18s %-14s %.2f%% of the wings below one half\n", file, background.Label, share * 100.0);
      EXPECT_LE(share, 0.01);
    }
  }
}

// Made into a species, the glasswing's panels are not drawn: the saver's
// backdrop shows through them, while the bare wings keep their outline;
// whether its outline is found or painted.
TEST(BflyMakeSeeThrough, MadeGlasswingDrawsNoPanels) {
  const cv::Mat top = ShippedTopView("Glasswing.bfly");
  ASSERT_FALSE(top.empty());
  const RgbaPicture mask = SilhouetteMask(top);
  const struct {
    const RgbaPicture* Mask;
    PhotoBackground Background;
    const char* Label;
  } rows[] = {{&mask, PhotoBackground::Leafy, "painted outline, leafy"},
              {nullptr, PhotoBackground::Leafy, "found outline, leafy"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Label);
    MakeOptions options;
    options.Name = "Made glasswing";
    options.Mask = row.Mask;
    BflyWriteSpec layout;
    MakeReport report;
    std::string found, error;
    ASSERT_TRUE(MakeSpeciesFromPicture(PhotographOver(top, row.Background, true), options, &layout,
                                       &report, &found)) << found;
    const std::string made = TestTempPath("see-through.bfly");
    ASSERT_TRUE(WriteBflyFile(made, layout, &error)) << error;
    SilhouetteMatch match;
    ASSERT_TRUE(CompareSilhouettes(std::string(SPECIES_DIR) + "/Glasswing.bfly", made, 256, "", &match, &error,
                                   true)) << error;
    std::printf("%-24s drawn IoU %.3f, bare wings IoU %.3f\n", row.Label, match.DrawnIou, match.ShadowIou);
    EXPECT_GE(match.ShadowIou, 0.85);
    // The original draws its panels (their alpha passes the saver's test); the
    // made one leaves them out, a fifth of the wings and more.
    EXPECT_LE(match.DrawnIou, match.ShadowIou - 0.12);
  }
}

}  // namespace
