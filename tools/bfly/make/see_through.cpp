#include "tools/bfly/make/see_through.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMinLevelSide = 4;  // the fill's coarsest level
// Lab units: a background estimate is never trusted closer than this.
constexpr float kMinTolerance = 10.0f;
constexpr float kErrorAllowance = 1.5f;  // of the estimate's own error
// Past this error (Lab units) the background is too busy to tell what lies
// under the wing: nothing is taken for clear.
constexpr float kMaxError = 15.0f;
// The film over a clear panel (a glasswing's haze) lightens the background
// and takes a little of its colour, never darkens it: so much of each is
// allowed, in Lab units.
constexpr float kHazeLift = 15.0f;
constexpr float kHazeTint = 6.0f;
// Lab units a pixel: the background's changes, and how much steeper a
// panel's may be.
constexpr float kMinSteepness = 3.0f;
constexpr float kSteepAllowance = 2.0f;
// A patch darker on the whole than the background is dark wing lying over
// dark background, not a panel: its mean lift (Lab L) must reach this.
constexpr float kMinPanelLift = -2.0f;
// The background's detail is taken at this share of the butterfly's size; a
// panel shows at least this share of it (the film dims it a little), unless
// the background has less than kMinBackgroundDetail (Lab L) to show.
constexpr double kDetailScale = 0.06;
constexpr double kDetailShare = 0.33;
constexpr double kMinBackgroundDetail = 1.0;
// A panel is a patch inside the wing, framed by it: so much of the wing's
// area at least, and this share of the shape's side away from its outline.
constexpr double kMinPanelShare = 0.004;
constexpr double kFrameShare = 0.01;
constexpr double kMaxUnframedShare = 0.05;  // of the ring round a panel may be outside

cv::Mat Disc(int radius) {
  return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

// The colours where known is set, carried smoothly over where it is not: a
// pyramid of weighted means, each level filling the gaps of the one below.
cv::Mat Fill(const cv::Mat& lab, const cv::Mat& known) {
  std::vector<cv::Mat> sums{cv::Mat()}, weights{cv::Mat()};
  known.convertTo(weights[0], CV_32F, 1.0 / 255.0);
  std::vector<cv::Mat> ch(3);
  cv::split(lab, ch);
  for (cv::Mat& c : ch) c = c.mul(weights[0]);
  cv::merge(ch, sums[0]);
  while (std::min(sums.back().cols, sums.back().rows) >= 2 * kMinLevelSide) {
    cv::Mat s, w;
    const cv::Size half((sums.back().cols + 1) / 2, (sums.back().rows + 1) / 2);
    cv::resize(sums.back(), s, half, 0, 0, cv::INTER_AREA);
    cv::resize(weights.back(), w, half, 0, 0, cv::INTER_AREA);
    sums.push_back(s);
    weights.push_back(w);
  }
  cv::Mat filled;
  for (int level = int(sums.size()) - 1; level >= 0; --level) {
    const cv::Mat& s = sums[size_t(level)];
    const cv::Mat& w = weights[size_t(level)];
    cv::Mat here(s.size(), CV_32FC3, cv::Scalar(50, 0, 0)), up;
    if (!filled.empty()) cv::resize(filled, up, s.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < s.rows; ++y) {
      for (int x = 0; x < s.cols; ++x) {
        const float wt = w.at<float>(y, x);
        const float sure = std::min(1.0f, wt * 4.0f);  // a quarter known is enough
        const cv::Vec3f own = wt > 1e-6f ? s.at<cv::Vec3f>(y, x) / wt : cv::Vec3f(50, 0, 0);
        here.at<cv::Vec3f>(y, x) = up.empty() ? own : own * sure + up.at<cv::Vec3f>(y, x) * (1 - sure);
      }
    }
    filled = here;
  }
  return filled;
}

cv::Mat Difference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat d(a.size(), CV_32F);
  for (int y = 0; y < a.rows; ++y) {
    for (int x = 0; x < a.cols; ++x) d.at<float>(y, x) = float(cv::norm(a.at<cv::Vec3f>(y, x) - b.at<cv::Vec3f>(y, x)));
  }
  return d;
}

// How far the picture is from the background seen through a wing's film.
cv::Mat DifferenceThroughHaze(const cv::Mat& lab, const cv::Mat& background) {
  cv::Mat d(lab.size(), CV_32F);
  for (int y = 0; y < lab.rows; ++y) {
    for (int x = 0; x < lab.cols; ++x) {
      const cv::Vec3f p = lab.at<cv::Vec3f>(y, x), b = background.at<cv::Vec3f>(y, x);
      const float lift = p[0] - b[0];
      const float l = lift > 0 ? std::max(0.0f, lift - kHazeLift) : lift;
      const float tint = std::max(0.0f, std::hypot(p[1] - b[1], p[2] - b[2]) - kHazeTint);
      d.at<float>(y, x) = std::hypot(l, tint);
    }
  }
  return d;
}

// How steeply the colours change at each pixel, Lab units a pixel.
cv::Mat Steepness(const cv::Mat& lab) {
  cv::Mat dx, dy, out(lab.size(), CV_32F);
  cv::Sobel(lab, dx, CV_32F, 1, 0, 3, 1.0 / 8);
  cv::Sobel(lab, dy, CV_32F, 0, 1, 3, 1.0 / 8);
  for (int y = 0; y < lab.rows; ++y) {
    for (int x = 0; x < lab.cols; ++x) {
      out.at<float>(y, x) = float(std::sqrt(cv::norm(dx.at<cv::Vec3f>(y, x), cv::NORM_L2SQR) +
                                            cv::norm(dy.at<cv::Vec3f>(y, x), cv::NORM_L2SQR)));
    }
  }
  return out;
}

float Percentile(const cv::Mat& values, const cv::Mat& where, float q) {
  std::vector<float> v;
  for (int y = 0; y < values.rows; ++y) {
    for (int x = 0; x < values.cols; ++x) {
      if (where.at<uint8_t>(y, x)) v.push_back(values.at<float>(y, x));
    }
  }
  if (v.empty()) return 0.0f;
  const size_t at = std::min(v.size() - 1, size_t(q * v.size()));
  std::nth_element(v.begin(), v.begin() + at, v.end());
  return v[at];
}

// Whether the piece is framed by wing: a patch at the wing's edge that
// matches the background is wing of the background's colour, not a panel.
bool Framed(const cv::Mat& piece, const cv::Mat& mask, int reach) {
  cv::Mat ring;
  cv::dilate(piece, ring, Disc(reach));
  ring &= ~piece;
  const int outside = cv::countNonZero(ring & ~mask);
  return outside <= kMaxUnframedShare * cv::countNonZero(ring);
}

// The lightness's detail finer than sigma, each pixel against the mean of
// the region's pixels round it (so the colours beyond the region, a vein or
// the frame round a panel, do not count).
cv::Mat DetailWithin(const cv::Mat& lab, const cv::Mat& region, double sigma) {
  cv::Mat lightness, weight, sum, spread;
  cv::extractChannel(lab, lightness, 0);
  region.convertTo(weight, CV_32F, 1.0 / 255.0);
  cv::GaussianBlur(lightness.mul(weight), sum, cv::Size(0, 0), sigma);
  cv::GaussianBlur(weight, spread, cv::Size(0, 0), sigma);
  cv::Mat detail = lightness - sum / cv::max(spread, 1e-4);
  detail.setTo(0.0f, region == 0);
  return detail;
}

double RootMeanSquare(const cv::Mat& values, const cv::Mat& where) {
  const int n = cv::countNonZero(where);
  if (n == 0) return 0.0;
  cv::Mat squares = values.mul(values);
  return std::sqrt(cv::sum(squares.setTo(0.0f, where == 0))[0] / n);
}

// What the pieces of candidate wing are judged against.
struct Surroundings {
  cv::Mat Lab, Background, Mask;
  cv::Mat Detail;            // of the candidates, each against its own
  double BackgroundDetail;   // root mean square round the butterfly
  int Reach;                 // pixels out to the frame round a panel
};

// A panel shows the background's own detail: a blotchy background through
// it, not the even colour of a wing that happens to match its mean.
bool ShowsBackgroundDetail(const cv::Mat& piece, const Surroundings& s) {
  if (s.BackgroundDetail < kMinBackgroundDetail) return true;  // nothing to tell them by
  return RootMeanSquare(s.Detail, piece) >= kDetailShare * s.BackgroundDetail;
}

// The pieces of candidate wing that are panels: large enough, framed by
// wing, not darker on the whole than the background they would show, and
// with its detail.
cv::Mat Panels(const cv::Mat& candidates, const Surroundings& s) {
  const int area = cv::countNonZero(s.Mask);
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(candidates, labels, stats, centroids, 8, CV_32S);
  std::vector<double> lift(size_t(n), 0.0);
  for (int y = 0; y < s.Lab.rows; ++y) {
    for (int x = 0; x < s.Lab.cols; ++x) {
      lift[size_t(labels.at<int>(y, x))] += s.Lab.at<cv::Vec3f>(y, x)[0] - s.Background.at<cv::Vec3f>(y, x)[0];
    }
  }
  cv::Mat panels = cv::Mat::zeros(s.Lab.size(), CV_8U);
  for (int i = 1; i < n; ++i) {
    const int size = stats.at<int>(i, cv::CC_STAT_AREA);
    if (size < kMinPanelShare * area || lift[size_t(i)] / size < kMinPanelLift) continue;
    const cv::Mat piece = labels == i;
    if (Framed(piece, s.Mask, s.Reach) && ShowsBackgroundDetail(piece, s)) panels |= piece;
  }
  return panels;
}

}  // namespace

cv::Mat WingOpacity(const cv::Mat& colour, const cv::Mat& mask) {
  cv::Mat opacity(mask.size(), CV_32F, cv::Scalar(1.0f));
  const int area = cv::countNonZero(mask);
  if (area == 0) return opacity;
  const cv::Rect box = cv::boundingRect(mask);
  const int side = std::max(box.width, box.height);
  cv::Mat lab;
  cv::cvtColor(colour, lab, cv::COLOR_RGB2Lab);
  cv::GaussianBlur(lab, lab, cv::Size(0, 0), std::max(1.0, side / 250.0));

  // The background under the butterfly, from what lies round it: the soft
  // edge and a shadow next to the outline are left out, and so are sharp
  // details (antennae, legs, a twig), which are not what the wing covers.
  const int gap = std::max(2, side / 100);
  cv::Mat near, farther, sharp;
  cv::dilate(mask, near, Disc(gap));
  const cv::Mat steep = Steepness(lab);
  const float gentle = std::max(kMinSteepness, kSteepAllowance * Percentile(steep, near == 0, 0.9f));
  cv::dilate(steep >= gentle, sharp, Disc(gap));
  const cv::Mat known = (near == 0) & (sharp == 0);
  const cv::Mat background = Fill(lab, known);
  // The same estimate made with a wider ring left out shows how far off it
  // is over background it could not see.
  cv::dilate(mask, farther, Disc(gap + std::max(4, side / 20)));
  const cv::Mat ring = (farther != 0) & known;
  const float error = Percentile(Difference(lab, Fill(lab, known & (farther == 0))), ring, 0.9f);
  if (error > kMaxError) return opacity;
  const float tolerance = std::max(kMinTolerance, kErrorAllowance * error);

  // Candidates: wing that matches the background, well inside the outline,
  // with the background's own gentle changes (the blur across an edge
  // between two wing colours may pass through the background's colour).
  const cv::Mat d = DifferenceThroughHaze(lab, background);
  const int frame = std::max(1, int(kFrameShare * side));
  cv::Mat inner, candidates;
  cv::erode(mask, inner, Disc(frame));
  const cv::Mat matching = (d < tolerance) & inner;
  cv::morphologyEx(matching & (steep < gentle), candidates, cv::MORPH_OPEN, Disc(std::max(1, side / 200)));
  // The panels, carried back out to their veins and frame.
  cv::Mat clear;
  const double sigma = std::max(2.0, side * kDetailScale);
  Surroundings around{lab, background, mask, DetailWithin(lab, candidates, sigma),
                      RootMeanSquare(DetailWithin(lab, known, sigma), ring),
                      frame + 2};
  cv::dilate(Panels(candidates, around), clear, Disc(std::max(2, side / 80)));
  clear &= matching;
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      if (!clear.at<uint8_t>(y, x)) continue;
      // Opaque at the tolerance, clear well within it.
      opacity.at<float>(y, x) = std::clamp((d.at<float>(y, x) / tolerance - 0.5f) * 2.0f, 0.0f, 1.0f);
    }
  }
  return opacity;
}
