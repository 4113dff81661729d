#include "tools/bfly/make/symmetric_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/mirror_axis.h"
#include "tools/bfly/make/mirror_cut.h"
#include "tools/bfly/make/upright.h"

namespace {

constexpr int kCutSide = 320;           // the matte's picture size
constexpr double kMaxDegrees = 20.0;    // the axis is searched this far either side of upright
constexpr int kAxes = 3;                // the strongest axes of each kind each get a matte,
constexpr double kWeakestAxis = 0.5;    // unless this much weaker than the strongest
constexpr double kLeastChance = 0.03;   // no agreement of a pixel with its mirror image is surer
constexpr float kAgree = 10.0f;         // Lab: a pixel and its mirror image this close agree
constexpr float kCloseAgreement = 5.0f; // and this close, as the butterfly agrees with itself
constexpr float kDisagree = 24.0f;      // and this far apart, one of them is background
constexpr double kNearAxis = 0.04;      // of the width: too near the axis for the mirror to tell
constexpr double kMinSeedShare = 0.005; // of the picture, for each of the cut's colour models
constexpr int kBorderColours = 4;      // enough for a textured or two-tone border
constexpr double kBorderQuantile = 0.9; // of the border's distances: its common spread
constexpr double kKeptSeeds = 0.4;      // of the seeds, at least, must differ from the border
constexpr double kPieceShare = 0.3;     // of the largest piece: a wing, not a speck
constexpr float kEdgeQuantile = 0.7f;   // an outline point on an edge at least this strong
constexpr int kFitPoints = 3000;        // strongest edge points that fit an axis to the picture
// Lab: a pair this far apart is simply apart. Most of the points lie on
// the background and disagree about every axis; the cap keeps their noise
// from drowning the butterfly's outline.
constexpr double kFitCap = 10.0;
// What makes a matte convincing.
constexpr double kMinAgreement = 0.8;
// Share of the outline on the picture's strong edges. Bright discs of light
// set what counts as strong, and a dark margin over dark leaves lies on
// weaker edges than theirs, so a third is enough.
constexpr double kMinEdgeSupport = 0.3;
constexpr double kMinShare = 0.02, kMaxShare = 0.6;
// Most of the band just outside the matte agreeing with its mirror image:
// the matte stops short of the butterfly's outline (a dark margin on dark
// bark), or the background is too even for the mirror to tell. Butterflies
// made whole have up to two thirds of it agreeing; a Swallowtail over its
// own dark colours, cut inside its row of dots, had more than three quarters.
constexpr double kMaxAgreeingOutside = 0.75;
// A convincing matte with less than this share of the evidence of the
// strongest is not what the picture shows.
constexpr double kLeastShareOfStrongest = 0.6;

struct Candidate {
  cv::Mat Mask;  // upright, at cut size
  MirrorAxis Axis;
  double Evidence = 0, Agreement = 0, EdgeSupport = 0, Share = 0, Solidity = 0, AgreeingOutside = 0;
  // Of the picture's four: a shape told only by its symmetry must lie
  // wholly inside (a landscape's sky between trees mirrors itself too).
  int EdgesReached = 0;
  bool Convincing() const {
    return Agreement >= kMinAgreement && EdgeSupport >= kMinEdgeSupport && Share >= kMinShare &&
           Share <= kMaxShare && Solidity >= kMinSolidity && AgreeingOutside <= kMaxAgreeingOutside && EdgesReached == 0;
  }
  double Merit() const { return Evidence; }
};

cv::Mat MirrorAbout(const cv::Mat& m, double column, int interpolation) {
  const cv::Mat map = (cv::Mat_<double>(2, 3) << -1, 0, 2 * column, 0, 1, 0);
  cv::Mat out;
  cv::warpAffine(m, out, map, m.size(), interpolation, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  return out;
}

double Overlap(const cv::Mat& a, const cv::Mat& b) {
  const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
  return either > 0 ? both / either : 0.0;
}

// How far each pixel's colour lies from its mirror image's, the nearest of
// the mirror's pixels a step around it: an axis found on a small copy may be
// a pixel off, and fine markings must not disagree for that.
cv::Mat MirrorDifference(const cv::Mat& upright, double column) {
  const cv::Mat mirrored = MirrorAbout(upright, column, cv::INTER_LINEAR);
  cv::Mat d(upright.size(), CV_32F, cv::Scalar(1e9f));
  for (int dy = -kMirrorTolerance; dy <= kMirrorTolerance; ++dy) {
    for (int y = std::max(0, -dy); y < d.rows && y + dy < d.rows; ++y) {
      const cv::Vec3f* a = upright.ptr<cv::Vec3f>(y);
      const cv::Vec3f* b = mirrored.ptr<cv::Vec3f>(y + dy);
      float* out = d.ptr<float>(y);
      for (int x = 1; x + 1 < d.cols; ++x) {
        for (int dx = -kMirrorTolerance; dx <= kMirrorTolerance; ++dx) {
          const cv::Vec3f e = a[x] - b[x + dx];
          out[x] = std::min(out[x], e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        }
      }
    }
  }
  cv::sqrt(d, d);
  cv::GaussianBlur(d, d, cv::Size(0, 0), 1.5);
  return d;
}

// How far each pixel's colour lies from the nearest of the colours along
// the picture's border, and how far the border's own pixels commonly lie.
cv::Mat FromBorderColours(const cv::Mat& lab, float* common) {
  const int strip = std::max(2, std::min(lab.cols, lab.rows) / 50);
  cv::Mat samples;
  for (int y = 0; y < lab.rows; y += 2) {
    for (int x = 0; x < lab.cols; x += 2) {
      if (y < strip || y >= lab.rows - strip || x < strip || x >= lab.cols - strip) {
        samples.push_back(cv::Mat(1, 3, CV_32F, const_cast<cv::Vec3f*>(&lab.at<cv::Vec3f>(y, x))).clone());
      }
    }
  }
  cv::Mat d(lab.size(), CV_32F, cv::Scalar(0));
  *common = 0;
  if (samples.rows < kBorderColours) return d;
  cv::Mat assigned, centres;
  cv::theRNG().state = 0x6a09e667;  // the same picture always gives the same species
  cv::kmeans(samples, kBorderColours, assigned, cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 20, 0.5),
             1, cv::KMEANS_PP_CENTERS, centres);
  for (int y = 0; y < lab.rows; ++y) {
    for (int x = 0; x < lab.cols; ++x) {
      const cv::Vec3f p = lab.at<cv::Vec3f>(y, x);
      float best = 1e30f;
      for (int k = 0; k < centres.rows; ++k) {
        const cv::Vec3f c(centres.at<float>(k, 0), centres.at<float>(k, 1), centres.at<float>(k, 2));
        const cv::Vec3f e = p - c;
        best = std::min(best, e.dot(e));
      }
      d.at<float>(y, x) = std::sqrt(best);
    }
  }
  std::vector<float> v;
  for (int i = 0; i < samples.rows; ++i) {
    const cv::Vec3f p(samples.at<float>(i, 0), samples.at<float>(i, 1), samples.at<float>(i, 2));
    float best = 1e30f;
    for (int k = 0; k < centres.rows; ++k) {
      const cv::Vec3f e = p - cv::Vec3f(centres.at<float>(k, 0), centres.at<float>(k, 1), centres.at<float>(k, 2));
      best = std::min(best, e.dot(e));
    }
    v.push_back(std::sqrt(best));
  }
  const size_t at = size_t(kBorderQuantile * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + at, v.end());
  *common = v[at];
  return d;
}

// Seeds the cut from the mirror: pixels that agree with theirs, away from
// the axis, are probably the butterfly; pixels that clearly disagree are
// background (when a pixel and its mirror image differ, one of them is
// background, and the butterfly lies wholly on one side of neither).
bool Seeds(const cv::Mat& d, const cv::Mat& border, float common, const cv::Mat& valid, double column,
           cv::Mat* seeds) {
  *seeds = cv::Mat(d.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
  const double nearAxis = kNearAxis * d.cols;
  cv::Mat disagree = d > kDisagree;
  cv::erode(disagree, disagree, cv::Mat(), cv::Point(-1, -1), 2);
  int fore = 0, back = 0;
  for (int y = 0; y < d.rows; ++y) {
    for (int x = 0; x < d.cols; ++x) {
      uint8_t& s = seeds->at<uint8_t>(y, x);
      if (!valid.at<uint8_t>(y, x) || disagree.at<uint8_t>(y, x)) {
        s = cv::GC_BGD;
        ++back;
      } else if (d.at<float>(y, x) < kAgree && std::fabs(x - column) >= nearAxis) {
        s = cv::GC_PR_FGD;
        ++fore;
      }
    }
  }
  const double least = kMinSeedShare * double(d.total());
  // On an even background that mirrors itself (bark, a leaf), agreeing is
  // not enough: the butterfly's seeds must also differ from the border's
  // colours, unless that leaves too few of them (a background in the
  // butterfly's own colours).
  cv::Mat plain = (*seeds == cv::GC_PR_FGD) & (border < common);
  const int likeBorder = cv::countNonZero(plain);
  if (fore - likeBorder >= kKeptSeeds * fore) {
    seeds->setTo(cv::GC_PR_BGD, plain);
    fore -= likeBorder;
  }
  return fore >= least && back >= least;
}

void FillHoles(cv::Mat* mask) {
  cv::Mat labels, stats, centroids;
  const cv::Mat rest = *mask == 0;
  const int holes = cv::connectedComponentsWithStats(rest, labels, stats, centroids, 4, CV_32S);
  for (int i = 1; i < holes; ++i) {
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (x > 0 && y > 0 && x + w < mask->cols && y + h < mask->rows) mask->setTo(255, labels == i);
  }
}

// Keeps the largest piece and pieces nearly as large (the two wings may
// part at a slender body), with every hole they enclose filled: a wing is a
// closed outline, so what lies within it is wing (a clear panel, a patch the
// colour of the leaves behind).
void KeepMainShape(cv::Mat* mask) {
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(*mask, labels, stats, centroids, 8, CV_32S);
  int largest = 0;
  for (int i = 1; i < n; ++i) largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
  cv::Mat kept = cv::Mat::zeros(mask->size(), CV_8U);
  for (int i = 1; i < n; ++i) {
    if (stats.at<int>(i, cv::CC_STAT_AREA) >= kPieceShare * largest) kept.setTo(255, labels == i);
  }
  cv::Mat rest = kept == 0;
  const int holes = cv::connectedComponentsWithStats(rest, labels, stats, centroids, 4, CV_32S);
  for (int i = 1; i < holes; ++i) {
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (x > 0 && y > 0 && x + w < mask->cols && y + h < mask->rows) kept.setTo(255, labels == i);
  }
  *mask = kept;
}

// Share of the outline's points that lie on a strong edge of the picture:
// a matte that cuts through even colour is not the butterfly's outline.
double EdgeSupport(const cv::Mat& mask, const cv::Mat& strength, float strong) {
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  int on = 0, all = 0;
  for (const std::vector<cv::Point>& c : contours) {
    for (const cv::Point& p : c) {
      ++all;
      on += strength.at<float>(p) >= strong;
    }
  }
  return all > 0 ? double(on) / all : 0.0;
}

// Share of the matte, away from the axis, whose pixels agree with their
// mirror images: a butterfly's do, nearly all.
double Agreement(const cv::Mat& mask, const cv::Mat& difference, double column) {
  const double nearAxis = kNearAxis * mask.cols;
  int agree = 0, all = 0;
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      if (!mask.at<uint8_t>(y, x) || std::fabs(x - column) < nearAxis) continue;
      ++all;
      agree += difference.at<float>(y, x) < kAgree;
    }
  }
  return all > 0 ? double(agree) / all : 0.0;
}

// Share of a band just outside the matte whose pixels closely agree with
// their mirror images.
double AgreeingOutside(const cv::Mat& mask, const cv::Mat& difference) {
  cv::Mat outer, inner;
  cv::dilate(mask, outer, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(11, 11)));
  cv::dilate(mask, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
  const cv::Mat band = outer & ~inner;
  const double all = cv::countNonZero(band);
  return all > 0 ? cv::countNonZero(band & (difference < kCloseAgreement)) / all : 1.0;
}

// Edge strength of the upright picture, spread a little so that an outline
// a pixel off its edge still counts, and how strong the strong edges are.
cv::Mat EdgeStrength(const cv::Mat& upright, const cv::Mat& valid, float* strong) {
  cv::Mat gx, gy, m;
  cv::Sobel(upright, gx, CV_32F, 1, 0);
  cv::Sobel(upright, gy, CV_32F, 0, 1);
  cv::Mat sq = gx.mul(gx) + gy.mul(gy);
  std::vector<cv::Mat> ch;
  cv::split(sq, ch);
  cv::sqrt(ch[0] + ch[1] + ch[2], m);
  cv::dilate(m, m, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
  std::vector<float> v;
  for (int y = 0; y < m.rows; y += 2) {
    for (int x = 0; x < m.cols; x += 2) {
      if (valid.at<uint8_t>(y, x)) v.push_back(m.at<float>(y, x));
    }
  }
  *strong = 0;
  if (!v.empty()) {
    const size_t at = std::min(v.size() - 1, size_t(kEdgeQuantile * v.size()));
    std::nth_element(v.begin(), v.begin() + at, v.end());
    *strong = v[at];
  }
  return m;
}

// The upright matte back in the working picture's frame.
cv::Mat BackToPicture(const cv::Mat& upright, double degrees, cv::Size picture, double fx, double fy) {
  cv::Mat r = UprightMap(upright.size(), degrees);
  // Working pixel (x, y) lies at ((x + 0.5) fx - 0.5, (y + 0.5) fy - 0.5) in the cut's copy.
  cv::Mat m(2, 3, CV_64F);
  for (int i = 0; i < 2; ++i) {
    m.at<double>(i, 0) = r.at<double>(i, 0) * fx;
    m.at<double>(i, 1) = r.at<double>(i, 1) * fy;
    m.at<double>(i, 2) = r.at<double>(i, 0) * (0.5 * fx - 0.5) + r.at<double>(i, 1) * (0.5 * fy - 0.5) +
                         r.at<double>(i, 2);
  }
  cv::Mat out;
  cv::warpAffine(upright, out, m, picture, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
  return out > 127;
}

// How many of the picture's edges a mask reaches.
int EdgesReached(const cv::Mat& mask) {
  const cv::Rect box = cv::boundingRect(mask);
  if (box.area() == 0) return 0;
  return (box.x == 0) + (box.y == 0) + (box.x + box.width == mask.cols) + (box.y + box.height == mask.rows);
}

// Cuts the folded picture and measures what the matte is like.
bool CutAndMeasure(const MirrorCutInput& cut, const cv::Mat& lab, Candidate* c) {
  MirrorCutResult result;
  if (!MirrorCut(cut, &result)) return false;
  const cv::Mat& fore = result.Mask;
  c->Evidence = result.Evidence;
  c->Agreement = Agreement(fore, cut.Difference, cut.Column);
  // Even already, but for a pixel's rounding about an axis between pixels.
  cv::Mat even = fore & MirrorAbout(fore, c->Axis.Column, cv::INTER_NEAREST);
  const int k = std::max(3, lab.cols / 64) | 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
  // Holes first: a clear wing panel is held by fine veins the opening cuts.
  cv::morphologyEx(even, even, cv::MORPH_CLOSE, cv::Mat());
  FillHoles(&even);
  cv::morphologyEx(even, even, cv::MORPH_OPEN, kernel);
  KeepMainShape(&even);
  cv::morphologyEx(even, even, cv::MORPH_CLOSE, kernel);
  c->Mask = even;
  float strong = 0;
  const cv::Mat strength = EdgeStrength(TurnUpright(lab, c->Axis.Degrees, cv::INTER_LINEAR), cut.Valid, &strong);
  c->EdgeSupport = EdgeSupport(even, strength, strong);
  c->Share = cv::countNonZero(even) / double(even.total());
  c->Solidity = Solidity(even);
  c->AgreeingOutside = AgreeingOutside(even, cut.Difference);
  c->EdgesReached = EdgesReached(BackToPicture(even, c->Axis.Degrees, lab.size(), 1.0, 1.0));
  return true;
}

// The reflection about `axis` in the picture's own pixels, as a 2x3 map.
cv::Matx23d ReflectionAbout(cv::Size size, double degrees, double column) {
  const cv::Mat u = UprightMap(size, degrees);
  const cv::Matx33d up(u.at<double>(0, 0), u.at<double>(0, 1), u.at<double>(0, 2), u.at<double>(1, 0),
                       u.at<double>(1, 1), u.at<double>(1, 2), 0, 0, 1);
  const cv::Matx33d flip(-1, 0, 2 * column, 0, 1, 0, 0, 0, 1);
  const cv::Matx33d r = up.inv() * flip * up;
  return cv::Matx23d(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2));
}

// Points on the picture's strong edges, away from the middle's column,
// whose agreement with their mirror images tells an axis's fit.
std::vector<cv::Point> FitPoints(const cv::Mat& lab, const MirrorAxis& axis) {
  cv::Mat gx, gy;
  cv::Sobel(lab, gx, CV_32F, 1, 0);
  cv::Sobel(lab, gy, CV_32F, 0, 1);
  std::vector<std::pair<float, cv::Point>> strong;
  const cv::Matx23d up = cv::Matx23d(UprightMap(lab.size(), axis.Degrees));
  for (int y = 2; y + 2 < lab.rows; y += 2) {
    for (int x = 2; x + 2 < lab.cols; x += 2) {
      const double ux = up(0, 0) * x + up(0, 1) * y + up(0, 2);
      if (std::fabs(ux - axis.Column) < kNearAxis * lab.cols) continue;
      const cv::Vec3f a = gx.at<cv::Vec3f>(y, x), b = gy.at<cv::Vec3f>(y, x);
      strong.push_back({a.dot(a) + b.dot(b), cv::Point(x, y)});
    }
  }
  const size_t keep = std::min(strong.size(), size_t(kFitPoints));
  std::nth_element(strong.begin(), strong.begin() + keep, strong.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<cv::Point> points;
  for (size_t i = 0; i < keep; ++i) points.push_back(strong[i].second);
  return points;
}

// How far, on the whole, the points' colours lie from their mirror images'
// about the axis; far-off pairs count as far as kFitCap only.
double Misfit(const cv::Mat& lab, const std::vector<cv::Point>& points, double degrees, double column) {
  const cv::Matx23d r = ReflectionAbout(lab.size(), degrees, column);
  double sum = 0;
  int n = 0;
  for (const cv::Point& p : points) {
    const float qx = float(r(0, 0) * p.x + r(0, 1) * p.y + r(0, 2));
    const float qy = float(r(1, 0) * p.x + r(1, 1) * p.y + r(1, 2));
    if (!(qx >= 0 && qy >= 0 && qx < lab.cols - 1 && qy < lab.rows - 1)) continue;
    const cv::Vec3f e = lab.at<cv::Vec3f>(p) - SampleColour(lab, qx, qy);
    sum += std::min(double(e.dot(e)), kFitCap * kFitCap);
    ++n;
  }
  return n > 0 ? sum / n : 1e30;
}

// The axis found on a small copy, fitted to the picture's pixels within 4
// degrees and 8 pixels: the small copy may be a few degrees off (a pale wing
// over pale bokeh), and a turn or a column a little off splits fine
// markings from their mirror images.
MirrorAxis FitAxis(const cv::Mat& lab, const MirrorAxis& axis) {
  const std::vector<cv::Point> points = FitPoints(lab, axis);
  MirrorAxis best = axis;
  double least = Misfit(lab, points, axis.Degrees, axis.Column);
  for (double step : {2.0, 0.5, 0.125}) {
    const MirrorAxis from = best;
    for (int i = -4; i <= 4; ++i) {
      for (int j = -4; j <= 4; ++j) {
        const double degrees = from.Degrees + i * step * 0.5, column = from.Column + j * step;
        if (std::fabs(degrees) > kMaxDegrees + 1e-9) continue;
        const double m = Misfit(lab, points, degrees, column);
        if (m < least) {
          least = m;
          best.Degrees = degrees;
          best.Column = column;
        }
      }
    }
  }
  return best;
}

// The matte about one axis: the folded picture cut, seeded from the mirror
// (a twig, a finger or a shadow on one side only has no mirror image and
// goes), with thin parts (legs, antennae) opened away.
bool MatteAbout(const cv::Mat& lab, const cv::Mat& bytes, const cv::Mat& borderDistance, float common,
                const AgreementChance& chance, const MirrorAxis& found, Candidate* c) {
  const MirrorAxis axis = FitAxis(lab, found);
  c->Axis = axis;
  const cv::Mat upright = TurnUpright(lab, axis.Degrees, cv::INTER_LINEAR);
  const cv::Mat uprightBytes = TurnUpright(bytes, axis.Degrees, cv::INTER_LINEAR);
  cv::Mat valid = TurnUpright(cv::Mat(lab.size(), CV_8U, cv::Scalar(255)), axis.Degrees, cv::INTER_NEAREST);
  valid &= MirrorAbout(valid, axis.Column, cv::INTER_NEAREST);
  cv::Mat seeds;
  const cv::Mat d = MirrorDifference(upright, axis.Column);
  const cv::Mat border = TurnUpright(borderDistance, axis.Degrees, cv::INTER_LINEAR);
  if (!Seeds(d, border, common, valid, axis.Column, &seeds)) return false;
  MirrorCutInput cut;
  cut.Lab = upright;
  cut.Bytes = uprightBytes;
  cut.Difference = d;
  cut.Valid = valid;
  cut.Seeds = seeds == cv::GC_PR_FGD;
  cut.Column = axis.Column;
  cut.Chance = &chance;
  if (!CutAndMeasure(cut, lab, c)) return false;
  // A matte that stops where its surroundings still mirror themselves may
  // have been held back by the colours: wing the colour of the background
  // (a dark margin on dark bark). Cut by the mirror alone, it may reach on.
  if (!c->Convincing() && c->AgreeingOutside > kMaxAgreeingOutside) {
    Candidate plain = *c;
    plain.Axis = axis;
    cut.ColourWeight = 0.0;
    if (CutAndMeasure(cut, lab, &plain) && plain.Convincing()) *c = plain;
  }
  return true;
}

// Whether `a` is one of `axes` found again (within a degree and two pixels).
bool SameAxis(const MirrorAxis& a, const std::vector<MirrorAxis>& axes) {
  for (const MirrorAxis& b : axes) {
    if (std::fabs(a.Degrees - b.Degrees) <= 1.0 && std::fabs(a.Column - b.Column) <= 2.0) return true;
  }
  return false;
}

const char kNoButterflyAxis[] = "found no axis of symmetry that a butterfly-like shape agrees with";

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

}  // namespace

double Solidity(const cv::Mat& mask) {
  std::vector<cv::Point> points;
  cv::findNonZero(mask, points);
  if (points.size() < 3) return 0.0;
  std::vector<cv::Point> hull;
  cv::convexHull(points, hull);
  const double area = cv::contourArea(hull);
  return area > 0 ? std::min(1.0, double(points.size()) / area) : 0.0;
}

double MirrorOverlapAbout(const SymmetricShape& shape, const cv::Mat& mask) {
  if (mask.empty() || shape.CutSize.area() <= 0) return 0.0;
  cv::Mat small;
  cv::resize(mask, small, shape.CutSize, 0, 0, cv::INTER_AREA);
  const cv::Mat upright = TurnUpright(small > 127, shape.Degrees, cv::INTER_NEAREST);
  return Overlap(upright, MirrorAbout(upright, shape.Column, cv::INTER_NEAREST));
}

cv::Mat EvenPart(const SymmetricShape& shape, const cv::Mat& mask) {
  if (mask.empty() || shape.CutSize.area() <= 0) return mask.clone();
  const double fx = double(mask.cols) / shape.CutSize.width;
  const cv::Mat upright = TurnUpright(mask, shape.Degrees, cv::INTER_NEAREST);
  const double column = (shape.Column + 0.5) * fx - 0.5;
  const cv::Mat even = upright & MirrorAbout(upright, column, cv::INTER_NEAREST);
  return BackToPicture(even, shape.Degrees, mask.size(), 1.0, 1.0);
}

bool FindSymmetricShape(const cv::Mat& colour, SymmetricShape* shape, std::string* found) {
  const double f = std::min(1.0, double(kCutSide) / std::max(colour.cols, colour.rows));
  const cv::Size size(std::max(1, int(std::lround(colour.cols * f))), std::max(1, int(std::lround(colour.rows * f))));
  cv::Mat small, lab, bytes;
  cv::resize(colour, small, size, 0, 0, cv::INTER_AREA);
  small.convertTo(bytes, CV_8UC3, 255.0);
  cv::cvtColor(small, lab, cv::COLOR_RGB2Lab);
  // Grain and JPEG blocks would otherwise break the mirror's agreement.
  cv::GaussianBlur(lab, lab, cv::Size(0, 0), 1.0);

  float common = 0;
  const cv::Mat borderDistance = FromBorderColours(lab, &common);
  Candidate best;
  bool any = false;
  int convincing = 0, tried = 0;
  double strongest = 0;  // the most evidence any matte has, convincing or not
  const AgreementChance chance = MeasureAgreementChance(lab, cv::Mat(lab.size(), CV_8U, cv::Scalar(255)),
                                                        MirrorLevels(), kMirrorTolerance, kLeastChance);
  // Axes told by agreeing colours, then by mirrored edges; a far weaker
  // axis than the strongest of its kind is the background's own.
  std::vector<MirrorAxis> axes;
  for (AxisEvidence evidence : {AxisEvidence::Colours, AxisEvidence::Edges}) {
    const std::vector<MirrorAxis> found = FindMirrorAxes(lab, kMaxDegrees, kAxes, evidence);
    for (const MirrorAxis& a : found) {
      if (a.Score >= kWeakestAxis * found.front().Score && !SameAxis(a, axes)) axes.push_back(a);
    }
  }
  for (const MirrorAxis& axis : axes) {
    Candidate c;
    if (!MatteAbout(lab, bytes, borderDistance, common, chance, axis, &c)) continue;
    ++tried;
    strongest = std::max(strongest, c.Evidence);
    convincing += c.Convincing();
    const bool better = !any || (c.Convincing() && !best.Convincing()) ||
                        (c.Convincing() == best.Convincing() && c.Merit() > best.Merit());
    if (better) best = c;
    any = true;
  }
  if (!any) {
    *found = "found no axis of symmetry near the middle that a shape agrees with";
    return false;
  }
  shape->Mask = BackToPicture(best.Mask, best.Axis.Degrees, colour.size(), double(size.width) / colour.cols,
                              double(size.height) / colour.rows);
  shape->CutSize = size;
  shape->Degrees = best.Axis.Degrees;
  shape->Column = best.Axis.Column;
  if (!best.Convincing()) {
    *found = std::string(kNoButterflyAxis) + ": the most even of " + std::to_string(tried) +
             " shapes about an axis agrees with its mirror image over " + Percent(best.Agreement) + " of it (" +
             Percent(kMinAgreement) + " needed), has " + Percent(best.EdgeSupport) + " of its outline on edges (" +
             Percent(kMinEdgeSupport) + "), covers " + Percent(best.Share) + " of the picture and fills " +
             Percent(best.Solidity) + " of its hull, and " + Percent(best.AgreeingOutside) +
             " of what lies around it mirrors itself too (at most " + Percent(kMaxAgreeingOutside) + "); it reaches " +
             std::to_string(best.EdgesReached) + " of the picture's edges";
    return false;
  }
  // The mirror speaks far more for a shape that is not like a butterfly
  // (cut by the picture's edges, its outline on no edge): the convincing
  // one is a small even thing beside it, a blossom or a disc of light.
  if (best.Evidence < kLeastShareOfStrongest * strongest) {
    *found = std::string(kNoButterflyAxis) +
             ": the shape the mirror speaks most for is not butterfly-like, and the butterfly-like one has only " +
             Percent(best.Evidence / strongest) + " of its support (" + Percent(kLeastShareOfStrongest) + " needed)";
    return false;
  }
  shape->Agreement = best.Agreement;
  shape->EdgeSupport = best.EdgeSupport;
  shape->Share = best.Share;
  shape->Candidates = convincing;
  return true;
}
