// The mirror's finder on small drawn pictures whose answer is known: how
// often a background agrees by chance, the shape cut with its mirror image,
// and what a one-sided twig leaves behind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/agreement_chance.h"
#include "tools/bfly/make/mirror_axis.h"
#include "tools/bfly/make/symmetric_shape.h"

namespace {

// Both sides are multiples of ten, so Blotches' grid of 32 by 28 cells grows into whole blocks of
// ten pixels. The middle column, x = 160, is the axis Wings draws about, and Turned rotates about
// a point on it.
constexpr int kWidth = 320, kHeight = 280;

// Blocks of random colours, blurred a little: nothing far apart agrees.
cv::Mat Blotches(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> any(0.0f, 1.0f);
  cv::Mat coarse(kHeight / 10, kWidth / 10, CV_32FC3), out;
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) coarse.at<cv::Vec3f>(y, x) = cv::Vec3f(any(rng), any(rng), any(rng));
  }
  // Nearest-neighbour keeps each cell one flat colour; the blur that follows only softens the
  // seams between blocks.
  cv::resize(coarse, out, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_NEAREST);
  cv::GaussianBlur(out, out, cv::Size(0, 0), 1.0);
  return out;
}

// Two pairs of wings even about x = 160 with a spot on each forewing, and
// the mask they cover.
cv::Mat Wings(cv::Mat* picture) {
  // The picture must hold three float channels in 0..1, as Blotches makes it, since the wing
  // colours are given on that scale. It is painted in place, and the mask returned is the truth
  // the tests compare with.
  cv::Mat mask = cv::Mat::zeros(picture->size(), CV_8U);
  for (int side : {-1, 1}) {
    const cv::Point fore(160 + side * 55, 115), hind(160 + side * 40, 175);
    // Flipping the angle along with the offset makes the halves mirror images: the forewings sit
    // at x = 105 turned by -20 degrees and at x = 215 turned by 20.
    cv::ellipse(mask, fore, cv::Size(58, 38), side * 20.0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::ellipse(mask, hind, cv::Size(40, 32), side * -25.0, 0, 360, cv::Scalar(255), cv::FILLED);
  }
  cv::rectangle(mask, cv::Point(155, 90), cv::Point(165, 200), cv::Scalar(255), cv::FILLED);
  picture->setTo(cv::Scalar(0.95f, 0.55f, 0.1f), mask);
  for (int side : {-1, 1}) {
    cv::circle(*picture, cv::Point(160 + side * 70, 105), 12, cv::Scalar(0.1f, 0.1f, 0.1f), cv::FILLED);
  }
  return mask;
}

// Overlap over union, from 0 to 1. Two empty masks give 0 rather than a division by zero, so
// finding nothing never counts as a match.
double Iou(const cv::Mat& a, const cv::Mat& b) {
  return cv::countNonZero(a & b) / double(std::max(1, cv::countNonZero(a | b)));
}

// A positive angle turns counter-clockwise. Reflecting at the border fills the corners with more
// of the picture instead of black wedges. Masks need nearest-neighbour here, which adds no
// in-between values.
cv::Mat Turned(const cv::Mat& m, double degrees, int interpolation) {
  cv::Mat out;
  const cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(kWidth * 0.5f, kHeight * 0.5f), degrees, 1.0);
  cv::warpAffine(m, out, r, m.size(), interpolation, cv::BORDER_REFLECT);
  return out;
}

TEST(AgreementChance, BusyBackgroundsRarelyAgreeFarApartEvenOnesAlways) {
  cv::Mat busy, even(kHeight, kWidth, CV_32FC3, cv::Scalar(40, 10, 30));
  cv::cvtColor(Blotches(7), busy, cv::COLOR_RGB2Lab);
  // Specks of a colour the even background seldom shows, scattered.
  std::mt19937 rng(3);
  // At most 1500 of the 89600 pixels change, under 2 percent, so two pixels of the even picture
  // still agree well over nine times in ten.
  for (int i = 0; i < 1500; ++i) {
    even.at<cv::Vec3f>(int(rng() % kHeight), int(rng() % kWidth)) = cv::Vec3f(90, -60, 70);
  }
  const cv::Mat valid(kHeight, kWidth, CV_8U, cv::Scalar(255));
  const AgreementLevels levels{{4.0f, 10.0f}};
  const AgreementChance onBusy = MeasureAgreementChance(busy, valid, levels, 1, 0.03);
  const AgreementChance onEven = MeasureAgreementChance(even, valid, levels, 1, 0.03);
  EXPECT_LT(OverallChance(onBusy, 1, 100), 0.1);
  // Blocks are ten pixels wide, so pixels one apart mostly share a block, while those a hundred
  // apart come from different ones.
  EXPECT_GT(OverallChance(onBusy, 1, 1), OverallChance(onBusy, 1, 100)) << "near pixels agree more often";
  // Whatever agrees within 4 also agrees within 10, so the closer level can tie but not exceed the
  // looser one.
  EXPECT_LE(OverallChance(onBusy, 0, 100), OverallChance(onBusy, 1, 100)) << "a closer agreement is rarer";
  EXPECT_GT(OverallChance(onEven, 1, 100), 0.9);
  EXPECT_GT(ChanceFor(onEven, 1, cv::Vec3f(40, 10, 30), 100), 0.9);
  // A colour the background seldom shows seldom agrees by chance.
  EXPECT_LT(ChanceFor(onEven, 1, cv::Vec3f(90, -60, 70), 100), 0.5);
}

TEST(SymmetricShape, FindsTheEvenShapeOverBlotchesAndLeavesOutAOneSidedTwig) {
  const struct {
    const char* Label;
    double Degrees;
    bool Twig;
  } rows[] = {{"upright", 0.0, false}, {"turned 12 degrees", 12.0, false}, {"with a twig", -8.0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Label);
    cv::Mat picture = Blotches(11);
    // The truth is taken before the twig is drawn, so a result that keeps the twig loses overlap.
    // Both are turned afterwards by the same angle.
    cv::Mat truth = Wings(&picture);
    if (row.Twig) {
      // The twig starts inside the right forewing and runs to the picture's edge, so it is joined
      // to the butterfly and cannot be dropped as a separate piece.
      cv::line(picture, cv::Point(250, 100), cv::Point(319, 60), cv::Scalar(0.35f, 0.25f, 0.15f), 7);
    }
    picture = Turned(picture, row.Degrees, cv::INTER_LINEAR);
    truth = Turned(truth, row.Degrees, cv::INTER_NEAREST) > 127;
    SymmetricShape shape;
    std::string found;
    ASSERT_TRUE(FindSymmetricShape(picture, &shape, &found)) << found;
    EXPECT_GT(Iou(shape.Mask, truth), 0.85);
    EXPECT_NEAR(shape.Degrees, -row.Degrees, 1.5) << "the turn that makes it upright";
    if (row.Twig) {
      // Only the twig's outer stretch is tested, from x = 285, because the forewing ends near x =
      // 271 and its own pixels must not count against the result.
      const cv::Mat twig = Turned([] {
        cv::Mat t = cv::Mat::zeros(kHeight, kWidth, CV_8U);
        cv::line(t, cv::Point(285, 80), cv::Point(319, 60), cv::Scalar(255), 7);
        return t;
      }(), row.Degrees, cv::INTER_NEAREST);
      EXPECT_EQ(cv::countNonZero(shape.Mask & twig), 0) << "the twig has no mirror image";
    }
  }
}

TEST(SymmetricShape, RefusesBlotchesWithoutAButterfly) {
  SymmetricShape shape;
  std::string found;
  EXPECT_FALSE(FindSymmetricShape(Blotches(23), &shape, &found));
  // The reason is checked too, so that a refusal on other grounds does not pass for this one.
  EXPECT_NE(found.find("no axis of symmetry"), std::string::npos) << found;
}

TEST(SymmetricShape, EvenPartDropsWhatHasNoMirrorImage) {
  cv::Mat picture = Blotches(31);
  const cv::Mat truth = Wings(&picture);
  SymmetricShape shape;
  std::string found;
  ASSERT_TRUE(FindSymmetricShape(picture, &shape, &found)) << found;
  cv::Mat withTwig = truth.clone();
  // The bar's lower end overlaps the right forewing; its mirror image would lie at x = 45 to 60,
  // where nothing is drawn above the left wing.
  cv::rectangle(withTwig, cv::Point(260, 20), cv::Point(275, 110), cv::Scalar(255), cv::FILLED);
  const cv::Mat even = EvenPart(shape, withTwig);
  // This window lies inside the bar and above the wing's top, near y = 74, so every pixel in it
  // belongs to the bar alone.
  EXPECT_EQ(cv::countNonZero(even(cv::Rect(262, 22, 10, 40))), 0);
  EXPECT_GT(Iou(even, truth), 0.95);
}

}  // namespace
