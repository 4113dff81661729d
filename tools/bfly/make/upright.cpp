#include "tools/bfly/make/upright.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/see_through.h"

namespace {

constexpr int kSymmetrySide = 160;  // the axis search works on a small copy
// Shares of a butterfly's height: a body shorter than the first along the
// axis is taken as broken; the head's front and the body's length otherwise.
constexpr float kMinBodyShare = 0.35f;
constexpr float kHeadDepth = 0.25f;
constexpr float kBodyShare = 0.7f;

// The affine map that moves `centre` to the middle of a square canvas of
// `side` pixels, turns by `degrees` about it, and mirrors left and right
// when asked.
cv::Mat Placement(cv::Point2f centre, int side, double degrees, bool mirror) {
  const cv::Point2f mid(side * 0.5f, side * 0.5f);
  cv::Mat r = cv::getRotationMatrix2D(mid, degrees, 1.0);
  r.at<double>(0, 2) += r.at<double>(0, 0) * (mid.x - centre.x) + r.at<double>(0, 1) * (mid.y - centre.y);
  r.at<double>(1, 2) += r.at<double>(1, 0) * (mid.x - centre.x) + r.at<double>(1, 1) * (mid.y - centre.y);
  if (mirror) {
    for (int c = 0; c < 3; ++c) r.at<double>(0, c) = -r.at<double>(0, c);
    r.at<double>(0, 2) += side;
  }
  return r;
}

double Overlap(const cv::Mat& a, const cv::Mat& b) {
  const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
  return either > 0 ? both / either : 0.0;
}

double MirrorOverlap(const cv::Mat& small, cv::Point2f c, int side, double degrees) {
  cv::Mat turned, mirrored;
  cv::warpAffine(small, turned, Placement(c, side, degrees, false), cv::Size(side, side),
                 cv::INTER_NEAREST);
  cv::warpAffine(small, mirrored, Placement(c, side, degrees, true), cv::Size(side, side),
                 cv::INTER_NEAREST);
  return Overlap(turned, mirrored);
}

// The tilt that best lines the shape's mirror image up with itself: whole
// degrees first, then tenths around the best.
void FindTilt(const cv::Mat& mask, cv::Point2f centre, double* tilt, double* symmetry) {
  const double f = std::min(1.0, double(kSymmetrySide) / std::max(mask.cols, mask.rows));
  cv::Mat small;
  cv::resize(mask, small, cv::Size(), f, f, cv::INTER_AREA);
  small = small > 127;
  const cv::Point2f c(centre.x * float(f), centre.y * float(f));
  const int side = int(std::ceil(std::hypot(small.cols, small.rows))) + 2;
  *tilt = 0;
  *symmetry = -1;
  for (int step : {10, 1}) {
    const double from = step == 10 ? -kMaxTiltDegrees : *tilt - 1.0;
    const double to = step == 10 ? kMaxTiltDegrees : *tilt + 1.0;
    for (double a = from; a <= to + 1e-9; a += step / 10.0) {
      const double s = MirrorOverlap(small, c, side, a);
      if (s > *symmetry) {
        *symmetry = s;
        *tilt = a;
      }
    }
  }
}

// Carries the wing colours out past the outline, so that texels on the
// edge never pick up the background.
cv::Mat BleedColour(const cv::Mat& colour, const cv::Mat& alpha) {
  cv::Mat weight = alpha.mul(alpha), premult, spreadColour, spreadWeight;
  std::vector<cv::Mat> ch;
  cv::split(colour, ch);
  for (cv::Mat& c : ch) c = c.mul(weight);
  cv::merge(ch, premult);
  cv::GaussianBlur(premult, spreadColour, cv::Size(0, 0), 4.0);
  cv::GaussianBlur(weight, spreadWeight, cv::Size(0, 0), 4.0);
  cv::Mat out = colour.clone();
  for (int y = 0; y < out.rows; ++y) {
    for (int x = 0; x < out.cols; ++x) {
      const float a = alpha.at<float>(y, x), w = spreadWeight.at<float>(y, x);
      if (a > 0.9f || w < 1e-4f) continue;
      const cv::Vec3f spread = spreadColour.at<cv::Vec3f>(y, x) / w;
      out.at<cv::Vec3f>(y, x) = colour.at<cv::Vec3f>(y, x) * a + spread * (1.0f - a);
    }
  }
  return out;
}

// The body: the longest run of shape along the axis, and its narrow width.
void MeasureBody(UprightButterfly* up) {
  const int x = std::clamp(int(std::lround(up->AxisX)), 0, up->Mask.cols - 1);
  int bestStart = 0, bestLength = 0, start = -1;
  for (int y = 0; y <= up->Mask.rows; ++y) {
    const bool on = y < up->Mask.rows && up->Mask.at<uint8_t>(y, x) != 0;
    if (on && start < 0) start = y;
    if (!on && start >= 0) {
      if (y - start > bestLength) {
        bestLength = y - start;
        bestStart = start;
      }
      start = -1;
    }
  }
  // A slender body may come apart in the matte; then the wings place it:
  // the head's front lies about a quarter down a butterfly's height.
  int top = up->Mask.rows, bottom = -1;
  for (int y = 0; y < up->Mask.rows; ++y) {
    if (cv::countNonZero(up->Mask.row(y)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
  }
  const int height = std::max(1, bottom - top + 1);
  if (bestLength < kMinBodyShare * height) {
    bestStart = top + int(kHeadDepth * height);
    bestLength = std::max(1, int(kBodyShare * height));
  }
  up->BodyTop = bestStart;
  up->BodyBottom = bestStart + std::max(bestLength, 1) - 1;
  std::vector<float> widths;
  std::vector<cv::Vec3f> colours;
  for (int y = up->BodyTop; y <= up->BodyBottom; ++y) {
    int l = x, r = x;
    while (l > 0 && up->Mask.at<uint8_t>(y, l - 1)) --l;
    while (r + 1 < up->Mask.cols && up->Mask.at<uint8_t>(y, r + 1)) ++r;
    widths.push_back(0.5f * (r - l + 1));
    colours.push_back(up->Colour.at<cv::Vec3f>(y, x));
  }
  std::sort(widths.begin(), widths.end());
  up->BodyHalfWidth = widths.empty() ? 1.0f : widths[widths.size() / 4];
  cv::Vec3f sum(0, 0, 0);
  for (const cv::Vec3f& c : colours) sum += c;
  up->BodyColour = colours.empty() ? cv::Vec3f(0.1f, 0.08f, 0.07f) : sum / float(colours.size());
}

float HalfSpan(const cv::Mat& mask, float axis) {
  float left = 0, right = 0;
  for (int y = 0; y < mask.rows; ++y) {
    const uint8_t* row = mask.ptr<uint8_t>(y);
    for (int x = 0; x < mask.cols; ++x) {
      if (!row[x]) continue;
      left = std::max(left, axis - x);
      right = std::max(right, x + 1 - axis);
    }
  }
  return 0.5f * (left + right);
}

}  // namespace

cv::Vec3f SampleColour(const cv::Mat& colour, float x, float y) {
  x = std::clamp(x, 0.0f, float(colour.cols - 1));
  y = std::clamp(y, 0.0f, float(colour.rows - 1));
  const int x0 = std::min(int(x), colour.cols - 2 < 0 ? 0 : colour.cols - 2);
  const int y0 = std::min(int(y), colour.rows - 2 < 0 ? 0 : colour.rows - 2);
  const int x1 = std::min(x0 + 1, colour.cols - 1), y1 = std::min(y0 + 1, colour.rows - 1);
  const float ax = std::clamp(x - x0, 0.0f, 1.0f), ay = std::clamp(y - y0, 0.0f, 1.0f);
  const cv::Vec3f top = colour.at<cv::Vec3f>(y0, x0) * (1 - ax) + colour.at<cv::Vec3f>(y0, x1) * ax;
  const cv::Vec3f bottom = colour.at<cv::Vec3f>(y1, x0) * (1 - ax) + colour.at<cv::Vec3f>(y1, x1) * ax;
  return top * (1 - ay) + bottom * ay;
}

bool StraightenButterfly(const ButterflyShape& shape, UprightButterfly* up, std::string* found) {
  const cv::Moments m = cv::moments(shape.Mask, true);
  if (m.m00 <= 0) {
    *found = "found no shape";
    return false;
  }
  const cv::Point2f centre(float(m.m10 / m.m00), float(m.m01 / m.m00));
  double tilt = 0, symmetry = 0;
  FindTilt(shape.Mask, centre, &tilt, &symmetry);
  if (symmetry < kMinSymmetry) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "found a shape with no axis of symmetry: turned up to %.0f degrees either way, "
                  "its mirror image overlaps it by %.0f%% at best (a butterfly's by %.0f%% or more)",
                  double(kMaxTiltDegrees), symmetry * 100.0, kMinSymmetry * 100.0);
    *found = text;
    return false;
  }
  up->Tilt = float(tilt);
  up->Symmetry = symmetry;
  // A square canvas that holds the whole picture however it turns.
  const int side = int(std::ceil(std::hypot(shape.Mask.cols, shape.Mask.rows))) + 2;
  const cv::Mat place = Placement(centre, side, tilt, false);
  cv::Mat colour, alpha;
  cv::warpAffine(shape.Colour, colour, place, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  cv::warpAffine(shape.Alpha, alpha, place, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
  cv::warpAffine(shape.Mask, up->Mask, place, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
  up->Mask = up->Mask > 127;
  cv::warpAffine(WingOpacity(shape.Colour, shape.Mask), up->Opacity, place, cv::Size(side, side),
                 cv::INTER_LINEAR, cv::BORDER_CONSTANT, 1.0);
  up->Colour = BleedColour(colour, alpha);
  up->AxisX = side * 0.5f;
  up->HalfSpan = HalfSpan(up->Mask, up->AxisX);
  MeasureBody(up);
  return true;
}
