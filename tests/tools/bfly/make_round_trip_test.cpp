// bfly make on pictures of the shipped species: each is drawn from above
// with its wings flat over a background, made into a species again, and the
// two are compared as the module draws them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/posix/picture/picture_decode.h"
#include "tests/formats/fixtures.h"
#include "tests/support/jpeg_writer.h"
#include "tools/bfly/make/make_species.h"
#include "tools/bflywrite/bfly_writer.h"
#include "tools/looks/looks.h"

namespace {

constexpr int kPictureSide = 512;
// Mean absolute difference of the red, green and blue values (0..255) of
// the unlit wings: fine markings blur in a 256-texel texture, so a made
// species comes within this of its original, not within a few steps.
constexpr double kMaxColourDifference = 30.0;
const char* const kShipped[] = {"GOT-F.bfly",      "Swallowtail.bfly", "BlueMorpho.bfly",
                                "CabbageWhite.bfly", "Peacock.bfly",    "RedAdmiral.bfly",
                                "Brimstone.bfly",  "ZebraLongwing.bfly", "Glasswing.bfly",
                                "CommonBlue.bfly"};

enum class Backdrop { Plain, TexturedNoisyJpeg, TexturedNoisyJpegTurned };

// A leafy backdrop: soft blotches of greens and browns.
cv::Mat Textured(std::mt19937* rng) {
  cv::Mat coarse(16, 16, CV_32FC3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) {
      const float t = u(*rng), k = 0.6f + 0.5f * u(*rng);
      coarse.at<cv::Vec3f>(y, x) = cv::Vec3f(70 + 60 * t, 110 - 20 * t, 50 + 10 * t) * k;
    }
  }
  cv::Mat out;
  cv::resize(coarse, out, cv::Size(kPictureSide, kPictureSide), 0, 0, cv::INTER_CUBIC);
  return out;
}


// The species drawn over the backdrop, as the picture a user would give.
RgbaPicture Photograph(const std::vector<uint8_t>& top, Backdrop backdrop) {
  cv::Mat layer(kPictureSide, kPictureSide, CV_8UC4, const_cast<uint8_t*>(top.data()));
  layer = layer.clone();
  if (backdrop == Backdrop::TexturedNoisyJpegTurned) {
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(kPictureSide / 2.0f, kPictureSide / 2.0f), 15.0, 1.0);
    cv::warpAffine(layer, layer, turn, layer.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
  }
  std::mt19937 rng(7);
  const cv::Mat back = backdrop == Backdrop::Plain
                           ? cv::Mat(kPictureSide, kPictureSide, CV_32FC3, cv::Scalar(70, 120, 60))
                           : Textured(&rng);
  std::normal_distribution<float> grain(0.0f, 6.0f);
  const bool noisy = backdrop != Backdrop::Plain;
  cv::Mat rgb(kPictureSide, kPictureSide, CV_8UC3);
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = 0; x < kPictureSide; ++x) {
      const cv::Vec4b p = layer.at<cv::Vec4b>(y, x);
      const float a = p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) {
        const float v = p[c] * a + back.at<cv::Vec3f>(y, x)[c] * (1 - a) + (noisy ? grain(rng) : 0.0f);
        rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uint8_t>(v);
      }
    }
  }
  RgbaPicture picture;
  if (noisy) {
    // Through the JPEG coder and the project's own loader, as a photo comes.
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb.ptr<uint8_t>(0), rgb.cols, rgb.rows, 3, rgb.step, JpegAtQuality(70));
    DecodedPicture decoded;
    if (!DecodePicture(jpeg.data(), jpeg.size(), &decoded)) return picture;
    picture.Width = int(decoded.Width);
    picture.Height = int(decoded.Height);
    picture.Rgba.assign(decoded.Rgba, decoded.Rgba + size_t(decoded.Width) * decoded.Height * 4);
    FreeDecodedPicture(&decoded);
    return picture;
  }
  picture.Width = picture.Height = kPictureSide;
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = 0; x < kPictureSide; ++x) {
      const cv::Vec3b p = rgb.at<cv::Vec3b>(y, x);
      picture.Rgba.insert(picture.Rgba.end(), {p[0], p[1], p[2], 255});
    }
  }
  return picture;
}

TEST(BflyMake, ShippedSpeciesComeBackFromTheirPictures) {
  const struct {
    Backdrop Kind;
    const char* Label;
    double MinIou;
  } rows[] = {{Backdrop::Plain, "plain", 0.9},
              {Backdrop::TexturedNoisyJpeg, "textured, noisy, JPEG 70", 0.85},
              {Backdrop::TexturedNoisyJpegTurned, "the same turned 15 degrees", 0.85}};
  for (const char* file : kShipped) {
    const std::string original = std::string(SPECIES_DIR) + "/" + file;
    std::vector<uint8_t> top;
    std::string error;
    ASSERT_TRUE(RenderTopView(original, kPictureSide, &top, &error)) << error;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(file) + ", " + row.Label);
      const RgbaPicture picture = Photograph(top, row.Kind);
      MakeOptions options;
      options.Name = "Made";
      BflyWriteSpec layout;
      MakeReport report;
      std::string found;
      ASSERT_TRUE(MakeSpeciesFromPicture(picture, options, &layout, &report, &found)) << found;
      EXPECT_LE(report.Triangles, 400);
      const std::string made = TestTempPath("made.bfly");
      ASSERT_TRUE(WriteBflyFile(made, layout, &error)) << error;
      SilhouetteMatch match;
      ASSERT_TRUE(CompareSilhouettes(original, made, 256, "", &match, &error, true)) << error;
      std::printf("%-20s %-28s IoU %.3f  colour difference %.1f  tilt %.1f\n", file, row.Label,
                  match.DrawnIou, match.ColourDifference, double(report.Tilt));
      EXPECT_GE(match.DrawnIou, row.MinIou);
      EXPECT_LE(match.ColourDifference, kMaxColourDifference);
    }
  }
}

}  // namespace
