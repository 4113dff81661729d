// bfly make on busy photographs: every shipped species drawn from above over
// backgrounds that reach every edge and share nothing with a plain border
// (flowers, a leaf, bark, blurred lights, the butterfly's own colours),
// turned, grainy and saved as a poor JPEG. Most must come back whole; the
// rest must be refused, never made with a part of their outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Builds made-up photographs of known butterflies and checks what the maker gets back from them.
// The test draws each shipped species once from above, then for each background kind Photograph
// turns that drawing, blends it over the background, adds grain and sends the result through JPEG
// and the loader. The picture then goes to MakeSpeciesFromPicture, which either refuses it with a
// reason or yields a layout that is written to a file and compared by silhouette with the shipped
// species. All random choices for a photo come from one generator seeded by its number, so adding
// or reordering draws changes the photos.
constexpr int kViewSide = 440;                    // the butterfly's drawing
constexpr int kPhotoWidth = 640, kPhotoHeight = 560;
constexpr int kJpegQuality = 60;
constexpr float kGrain = 6.0f;                    // standard deviation, 0..255
constexpr double kWholeIou = 0.85;      // silhouette overlap of a butterfly made whole
// An overlap from here up to kWholeIou passes the check on a single photo, but it does not count
// as whole and so lowers the final share.
constexpr double kNeverBelowIou = 0.6;  // no butterfly is made this far off: refused instead
// Share of the photos made whole. The rest are refused, or made a little
// short of whole.
constexpr double kMinWholeShare = 0.95;
// Six turns against ten species make the pairing shift from one background to the next: the first
// species gets entry 0 on the first kind, entry 10 % 6 = 4 on the second and 20 % 6 = 2 on the
// third.
const float kTurns[] = {-20.0f, 13.0f, -7.0f, 18.0f, 4.0f, -15.0f};
const char* const kShipped[] = {"GOT-F.bfly",      "Swallowtail.bfly", "BlueMorpho.bfly",
                                "CabbageWhite.bfly", "Peacock.bfly",    "RedAdmiral.bfly",
                                "Brimstone.bfly",  "ZebraLongwing.bfly", "Glasswing.bfly",
                                "CommonBlue.bfly"};

enum class Busy { Blotches, Leaf, Bark, Bokeh, OwnColours, LeafTwigShadow };

using Rng = std::mt19937;

float Uniform(Rng* rng, float from, float to) {
  return std::uniform_real_distribution<float>(from, to)(*rng);
}

// Soft patches: a coarse grid of the given colours, smoothly stretched.
cv::Mat Patches(Rng* rng, const std::vector<cv::Vec3f>& colours, int cells) {
  // The row count follows the photo's shape so that the patches come out roughly square: 12 cells
  // give 12 * 560 / 640 + 1 = 11 rows, patches of about 53 by 51 pixels.
  cv::Mat coarse(cells * kPhotoHeight / kPhotoWidth + 1, cells, CV_32FC3), out;
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) {
      // The cast truncates, so the upper bound stays just under the size: 8 colours draw from 0 to
      // 7.99 and give indices 0 to 7. The list must not be empty.
      coarse.at<cv::Vec3f>(y, x) = colours[size_t(Uniform(rng, 0, float(colours.size()) - 0.01f))];
    }
  }
  // Cubic stretching can overshoot the given colours, even below 0 or above 255. The float image
  // keeps such values, and Photograph clamps them at the end.
  cv::resize(coarse, out, cv::Size(kPhotoWidth, kPhotoHeight), 0, 0, cv::INTER_CUBIC);
  return out;
}

cv::Point RandomPoint(Rng* rng) {
  return cv::Point(int(Uniform(rng, 0, kPhotoWidth)), int(Uniform(rng, 0, kPhotoHeight)));
}

// A flower bed: patches of many colours with sharp-edged blooms over them.
cv::Mat Blotches(Rng* rng) {
  const std::vector<cv::Vec3f> colours = {{200, 40, 60},  {240, 200, 40}, {140, 60, 170}, {235, 235, 225},
                                          {60, 130, 50},  {30, 80, 30},   {240, 120, 30}, {90, 140, 210}};
  cv::Mat back = Patches(rng, colours, 12);
  for (int i = 0; i < 90; ++i) {
    const cv::Vec3f c = colours[size_t(Uniform(rng, 0, 7.99f))];
    cv::circle(back, RandomPoint(rng), int(Uniform(rng, 6, 34)), cv::Scalar(c[0], c[1], c[2]), cv::FILLED,
               cv::LINE_AA);
  }
  return back;
}

// A leaf seen close: uneven green with a midrib and pale veins branching off.
cv::Mat Leaf(Rng* rng) {
  cv::Mat back = Patches(rng, {{70, 130, 45}, {55, 110, 35}, {90, 150, 60}, {45, 95, 30}}, 8);
  // The midrib runs from a point on the top edge to one on the bottom edge, so it crosses the
  // whole height whatever the two draws are.
  const cv::Point a(int(Uniform(rng, 0, kPhotoWidth)), 0), b(int(Uniform(rng, 0, kPhotoWidth)), kPhotoHeight);
  cv::line(back, a, b, cv::Scalar(150, 190, 110), 5, cv::LINE_AA);
  for (int i = 0; i < 26; ++i) {
    const float t = Uniform(rng, 0, 1);
    const cv::Point from(int(a.x + (b.x - a.x) * t), int(a.y + (b.y - a.y) * t));
    // The angle is in radians from straight up, and its sign alternates so that odd veins lean
    // right and even ones left. At 0.3 and length 120 a vein ends about 35 pixels to the right of
    // its root and 115 above it.
    const float angle = Uniform(rng, 0.3f, 1.2f) * (i % 2 ? 1.0f : -1.0f);
    const float length = Uniform(rng, 120, 420);
    const cv::Point to(int(from.x + std::sin(angle) * length), int(from.y - std::cos(angle) * length));
    cv::line(back, from, to, cv::Scalar(120, 170, 90), int(Uniform(rng, 1, 3.5f)), cv::LINE_AA);
  }
  return back;
}

// Dark bark: brown streaks along the trunk and black cracks between them.
cv::Mat Bark(Rng* rng) {
  // Few rows and many columns make the streaks upright: 16 by 106 cells stretch to about 6 pixels
  // wide and 35 tall.
  cv::Mat streaks(16, kPhotoWidth / 6, CV_32FC3), back;
  for (int y = 0; y < streaks.rows; ++y) {
    for (int x = 0; x < streaks.cols; ++x) {
      const float k = Uniform(rng, 0.5f, 1.3f);
      // One factor scales all three channels, so the bark varies in brightness and keeps its hue.
      streaks.at<cv::Vec3f>(y, x) = cv::Vec3f(62, 48, 36) * k;
    }
  }
  cv::resize(streaks, back, cv::Size(kPhotoWidth, kPhotoHeight), 0, 0, cv::INTER_LINEAR);
  for (int i = 0; i < 40; ++i) {
    const cv::Point from = RandomPoint(rng);
    const cv::Point to(from.x + int(Uniform(rng, -30, 30)), from.y + int(Uniform(rng, 60, 220)));
    cv::line(back, from, to, cv::Scalar(15, 12, 10), int(Uniform(rng, 2, 6)), cv::LINE_AA);
  }
  return back;
}

// A blurred garden behind: bright out-of-focus discs over a dim green.
cv::Mat Bokeh(Rng* rng) {
  cv::Mat back = Patches(rng, {{30, 55, 30}, {50, 75, 40}, {20, 35, 25}}, 6);
  // The discs get a layer of their own so that the blur softens them and leaves the green alone.
  // Where discs overlap, the later one replaces the earlier instead of adding to it.
  cv::Mat light = cv::Mat::zeros(back.size(), CV_32FC3);
  const std::vector<cv::Vec3f> tints = {{255, 240, 200}, {255, 200, 120}, {200, 255, 180}, {255, 255, 255}};
  for (int i = 0; i < 45; ++i) {
    const cv::Vec3f c = tints[size_t(Uniform(rng, 0, 3.99f))] * Uniform(rng, 0.4f, 0.9f);
    cv::circle(light, RandomPoint(rng), int(Uniform(rng, 14, 60)), cv::Scalar(c[0], c[1], c[2]), cv::FILLED,
               cv::LINE_AA);
  }
  cv::GaussianBlur(light, light, cv::Size(0, 0), 3.0);
  // The sum may pass 255, for example 75 + 229 in green. It stays in float until the final clamp,
  // which leaves the disc blown out as in a real photo.
  return back + light;
}

// Patches and blooms in the colours of the butterfly itself.
cv::Mat OwnColours(Rng* rng, const cv::Mat& view) {
  std::vector<cv::Vec3f> colours;
  // Only fully opaque pixels count, which leaves out the empty surround and the soft edge of the
  // outline. The limit on tries ends the loop when the drawing has few such pixels.
  for (int tries = 0; tries < 4000 && colours.size() < 6; ++tries) {
    const cv::Vec4b p = view.at<cv::Vec4b>(int(Uniform(rng, 0, kViewSide)), int(Uniform(rng, 0, kViewSide)));
    if (p[3] == 255) colours.push_back(cv::Vec3f(p[0], p[1], p[2]));
  }
  // Patches and the blooms below index into this list, so it needs at least one entry.
  if (colours.empty()) colours.push_back(cv::Vec3f(128, 128, 128));
  cv::Mat back = Patches(rng, colours, 10);
  for (int i = 0; i < 50; ++i) {
    const cv::Vec3f c = colours[size_t(Uniform(rng, 0, float(colours.size()) - 0.01f))];
    cv::circle(back, RandomPoint(rng), int(Uniform(rng, 6, 28)), cv::Scalar(c[0], c[1], c[2]), cv::FILLED,
               cv::LINE_AA);
  }
  return back;
}

// On one side only: the wings' shadow cast down and to the right, and a
// twig from under the right forewing out to the picture's edge.
void TwigAndShadow(const cv::Mat& layer, cv::Point2f middle, cv::Mat* back) {
  // The butterfly's own alpha, already turned and placed, serves as the shadow's shape. It must be
  // applied before the butterfly is blended in, so that only the background darkens.
  std::vector<cv::Mat> channels;
  cv::split(layer, channels);
  cv::Mat shade;
  channels[3].convertTo(shade, CV_32F, 1.0 / 255.0);
  // Moves the mask 14 pixels right and 12 down; the blur then softens its rim.
  const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 14, 0, 1, 12);
  cv::warpAffine(shade, shade, shift, shade.size());
  cv::GaussianBlur(shade, shade, cv::Size(0, 0), 4.0);
  for (int y = 0; y < back->rows; ++y) {
    // Full shade leaves 45% of the background's brightness, and no shade leaves it as it was.
    for (int x = 0; x < back->cols; ++x) back->at<cv::Vec3f>(y, x) *= 1.0f - 0.55f * shade.at<float>(y, x);
  }
  // The twig starts 132 pixels right of the middle and 22 above it, where the wing laid on later
  // can hide its end. These offsets do not follow the turn.
  const cv::Point from(int(middle.x + 0.3f * kViewSide), int(middle.y - 0.05f * kViewSide));
  cv::line(*back, from, cv::Point(kPhotoWidth, from.y + 40), cv::Scalar(95, 70, 45), 9, cv::LINE_AA);
}

cv::Mat Background(Busy kind, Rng* rng, const cv::Mat& view) {
  switch (kind) {
    case Busy::Blotches: return Blotches(rng);
    case Busy::Leaf: return Leaf(rng);
    case Busy::Bark: return Bark(rng);
    case Busy::Bokeh: return Bokeh(rng);
    case Busy::OwnColours: return OwnColours(rng, view);
    // Only the leaf is made here. The twig and shadow need the placed layer, which this function
    // does not get, so Photograph adds them afterwards.
    case Busy::LeafTwigShadow: return Leaf(rng);
  }
  return cv::Mat();
}

// The drawing turned and laid over the background near the middle, with
// grain, through the JPEG coder and the project's own loader.
bool Photograph(const std::vector<uint8_t>& top, Busy kind, float turn, Rng* rng, RgbaPicture* picture) {
  // Wraps the caller's bytes without copying them, so top must hold kViewSide * kViewSide RGBA
  // pixels and outlive the view. The view is only read, which is why the const_cast does no harm.
  const cv::Mat view(kViewSide, kViewSide, CV_8UC4, const_cast<uint8_t*>(top.data()));
  // The shift keeps the unturned drawing inside the photo: its left edge stays at least 280 - 220
  // = 60 pixels in, its top edge 250 - 220 = 30.
  const cv::Point2f middle(kPhotoWidth * 0.5f + Uniform(rng, -40, 40), kPhotoHeight * 0.5f + Uniform(rng, -30, 30));
  cv::Mat place = cv::getRotationMatrix2D(cv::Point2f(kViewSide * 0.5f, kViewSide * 0.5f), turn, 1.0);
  // The rotation leaves the drawing's centre at (220, 220), so adding the difference brings it to
  // middle. For a middle of (330, 270) that is 110 across and 50 down.
  place.at<double>(0, 2) += middle.x - kViewSide * 0.5f;
  place.at<double>(1, 2) += middle.y - kViewSide * 0.5f;
  cv::Mat layer;
  // The zero border gives alpha 0 outside the drawing, so the background shows there unchanged.
  cv::warpAffine(view, layer, place, cv::Size(kPhotoWidth, kPhotoHeight), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
  cv::Mat back = Background(kind, rng, view);
  if (kind == Busy::LeafTwigShadow) TwigAndShadow(layer, middle, &back);
  std::normal_distribution<float> grain(0.0f, kGrain);
  cv::Mat rgb(kPhotoHeight, kPhotoWidth, CV_8UC3);
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      const cv::Vec4b p = layer.at<cv::Vec4b>(y, x);
      const float a = p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) {
        // Grain is added after the blend, separately for each channel, so butterfly and background
        // are equally noisy and the noise does not give the outline away.
        const float v = p[c] * a + back.at<cv::Vec3f>(y, x)[c] * (1 - a) + grain(*rng);
        rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uint8_t>(v);
      }
    }
  }
  const std::vector<uint8_t> jpeg =
      EncodeJpeg(rgb.ptr<uint8_t>(0), rgb.cols, rgb.rows, 3, rgb.step, JpegAtQuality(kJpegQuality));
  DecodedPicture decoded;
  if (!DecodePicture(jpeg.data(), jpeg.size(), &decoded)) return false;
  picture->Width = int(decoded.Width);
  picture->Height = int(decoded.Height);
  // The pixels are copied out before the decoded picture is freed.
  picture->Rgba.assign(decoded.Rgba, decoded.Rgba + size_t(decoded.Width) * decoded.Height * 4);
  FreeDecodedPicture(&decoded);
  return true;
}

struct Tally {
  // MinIou starts at 1, the highest possible overlap, and means something only once Made is above
  // 0.
  int Made = 0, Whole = 0, Refused = 0;
  double IouSum = 0, MinIou = 1;
};

TEST(BflyMakeBusy, ShippedSpeciesComeBackFromBusyPhotosOrAreRefused) {
  const struct {
    Busy Kind;
    const char* Label;
  } kinds[] = {{Busy::Blotches, "many-coloured blotches"},
               {Busy::Leaf, "leaf with veins"},
               {Busy::Bark, "dark bark"},
               {Busy::Bokeh, "bokeh"},
               {Busy::OwnColours, "the butterfly's colours"},
               {Busy::LeafTwigShadow, "leaf, twig and shadow"}};
  std::vector<std::vector<uint8_t>> views;
  for (const char* file : kShipped) {
    std::vector<uint8_t> top;
    std::string error;
    ASSERT_TRUE(RenderTopView(std::string(SPECIES_DIR) + "/" + file, kViewSide, &top, &error)) << error;
    views.push_back(std::move(top));
  }
  Tally all;
  int photo = 0;
  for (const auto& kind : kinds) {
    Tally tally;
    // The photo number runs on across the kinds and also advances after a refusal, so no two
    // photos share a seed.
    for (size_t s = 0; s < views.size(); ++s, ++photo) {
      const std::string file = kShipped[s];
      const float turn = kTurns[size_t(photo) % (sizeof kTurns / sizeof kTurns[0])];
      SCOPED_TRACE(file + " over " + kind.Label + ", turned " + std::to_string(turn));
      Rng rng(1000u + unsigned(photo));
      RgbaPicture picture;
      ASSERT_TRUE(Photograph(views[s], kind.Kind, turn, &rng, &picture));
      MakeOptions options;
      options.Name = "Made";
      BflyWriteSpec layout;
      MakeReport report;
      std::string found;
      // A refusal is no failure by itself, but it must give a reason and it counts against the
      // share made whole.
      if (!MakeSpeciesFromPicture(picture, options, &layout, &report, &found)) {
        std::printf("%-20s %-24s turned %5.1f  refused: %s\n", file.c_str(), kind.Label, double(turn),
                    found.c_str());
        EXPECT_FALSE(found.empty()) << "a refusal says what was found";
        ++tally.Refused;
        continue;
      }
      const std::string made = TestTempPath("busy-made.bfly");
      std::string error;
      ASSERT_TRUE(WriteBflyFile(made, layout, &error)) << error;
      SilhouetteMatch match;
      ASSERT_TRUE(CompareSilhouettes(std::string(SPECIES_DIR) + "/" + file, made, 256, "", &match, &error, true))
          << error;
      std::printf("%-20s %-24s turned %5.1f  IoU %.3f  tilt %.1f\n", file.c_str(), kind.Label, double(turn),
                  match.DrawnIou, double(report.Tilt));
      // This check does not stop the test, so the remaining photos are still tried and the tables
      // printed.
      EXPECT_GE(match.DrawnIou, kNeverBelowIou) << "made with only part of its outline: it should be refused";
      ++tally.Made;
      tally.Whole += match.DrawnIou >= kWholeIou;
      tally.IouSum += match.DrawnIou;
      tally.MinIou = std::min(tally.MinIou, match.DrawnIou);
    }
    // When a kind had nothing made, mean and minimum print as 0, which avoids a division by zero
    // and a misleading 1.
    std::printf("== %-24s made %d (%d whole), refused %d, IoU mean %.3f, min %.3f\n", kind.Label, tally.Made,
                tally.Whole, tally.Refused, tally.Made ? tally.IouSum / tally.Made : 0.0,
                tally.Made ? tally.MinIou : 0.0);
    all.Made += tally.Made;
    all.Whole += tally.Whole;
    all.Refused += tally.Refused;
  }
  std::printf("== all: %d photos, %d made (%d whole), %d refused\n", photo, all.Made, all.Whole, all.Refused);
  // With 6 kinds and 10 species there are 60 photos, so at least 57 must be whole and at most 3
  // may be refused or fall short.
  EXPECT_GE(all.Whole, kMinWholeShare * photo) << all.Whole << " of " << photo << " made whole";
}

}  // namespace
