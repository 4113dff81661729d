#include "tools/bfly/make/shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/symmetric_shape.h"

namespace {

constexpr int kBackgroundClusters = 4;  // enough for a textured or two-tone backdrop
constexpr int kMaxBorderSamples = 6000;
constexpr float kMinThreshold = 9.0f;   // Lab units: a difference the eye sees at once
constexpr double kMinShareOfPicture = 0.01;
constexpr double kMaxShareOfPicture = 0.75;
constexpr int kCutSide = 320;       // the graph cut's picture size
constexpr int kCutIterations = 4;
constexpr double kPieceShare = 0.3;  // of the largest piece: a wing, not a speck
// A wing's dark margin may match colours found elsewhere on a textured
// backdrop. Out to this share of the picture's side past the outline, a band
// of even colour that ends at a sharp step is taken for such a margin.
constexpr double kMarginShare = 0.03;
constexpr int kStepWidth = 3;       // pixels averaged on each side of a step
constexpr float kMarginStep = 12.0f;  // Lab units across the step, past grain and JPEG blocks
constexpr int kNormalReach = 3;     // contour points either side for the normal
constexpr int kMarginRun = 12;      // contour points either side whose depths agree
// Border colours straying at most this far (Lab) make an even background.
constexpr float kEvenBorder = 16.0f;
// Mattes overlapping by this much are the same shape, the border's matte
// with its finer edge and clear panels; one far from the other is not.
constexpr double kFindersAgree = 0.7;
constexpr float kUnevenShare = 0.25f;  // of a margin's samples may stray (a fine line in it)
// A shape holds the mirror's when this share of it lies inside, and
// mirrors itself this well about its axis.
constexpr double kHeldInside = 0.9;
constexpr double kHoldingSymmetry = 0.85;
// The two finders' outlines may wander apart by up to this share of the
// picture's side (one is cut on a smaller copy).
constexpr int kWobbleShare = 80;
// The mirror's outline is sharpened out to this share of the picture's side
// either way, where the colours within and without differ by this much (Lab).
constexpr int kSharpenShare = 200;
constexpr double kSharpenContrast = 12.0;
// Shade: the background with every channel dimmed by one factor between
// these shares of it, give or take kShadeOff, on a background whose colour
// has at least kShadeMinChroma of saturation; looked for out to
// kShadeReach of the picture's side inside the outline.
constexpr float kShadeDarkest = 0.25f, kShadeLightest = 0.85f;
constexpr float kShadeMinChroma = 0.5f;
constexpr float kShadeOff = 0.03f;  // RGB 0..1: how far off the dimmed colour, grain smoothed away
constexpr double kShadeReach = 0.04;
// A wing is no thinner than this share of the square root of its area.
constexpr double kThinShare = 15.0;

double MaskOverlap(const cv::Mat& a, const cv::Mat& b) {
  const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
  return either > 0 ? both / either : 0.0;
}

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

// The picture at working size as float RGB; transparent pixels become a
// colour no butterfly photo has, so that they count as background.
cv::Mat WorkingColour(const RgbaPicture& p) {
  cv::Mat rgba(p.Height, p.Width, CV_8UC4, const_cast<uint8_t*>(p.Rgba.data()));
  cv::Mat rgb(p.Height, p.Width, CV_8UC3);
  for (int y = 0; y < p.Height; ++y) {
    const cv::Vec4b* in = rgba.ptr<cv::Vec4b>(y);
    cv::Vec3b* out = rgb.ptr<cv::Vec3b>(y);
    for (int x = 0; x < p.Width; ++x) {
      const int a = in[x][3];
      const int key[3] = {255, 0, 255};
      for (int c = 0; c < 3; ++c) out[x][c] = uint8_t((in[x][c] * a + key[c] * (255 - a) + 127) / 255);
    }
  }
  const double scale = double(kWorkSide) / std::max(p.Width, p.Height);
  if (scale < 1.0) {
    cv::Mat small;
    const cv::Size size(std::max(1, int(std::lround(p.Width * scale))),
                        std::max(1, int(std::lround(p.Height * scale))));
    cv::resize(rgb, small, size, 0, 0, cv::INTER_AREA);
    rgb = small;
  }
  cv::Mat colour;
  rgb.convertTo(colour, CV_32FC3, 1.0 / 255.0);
  return colour;
}

// Pixels of the strip along the picture's edges, at most kMaxBorderSamples.
cv::Mat BorderSamples(const cv::Mat& lab, int strip) {
  std::vector<cv::Vec3f> samples;
  for (int y = 0; y < lab.rows; ++y) {
    for (int x = 0; x < lab.cols; ++x) {
      const bool edge = y < strip || y >= lab.rows - strip || x < strip || x >= lab.cols - strip;
      if (edge) samples.push_back(lab.at<cv::Vec3f>(y, x));
    }
  }
  const size_t step = std::max<size_t>(1, samples.size() / kMaxBorderSamples);
  cv::Mat out;
  for (size_t i = 0; i < samples.size(); i += step) out.push_back(cv::Mat(1, 3, CV_32F, &samples[i]).clone());
  return out;
}

// Distance of every pixel from the nearest background colour.
cv::Mat DistanceFromBackground(const cv::Mat& lab, const cv::Mat& centres) {
  cv::Mat d(lab.size(), CV_32F);
  for (int y = 0; y < lab.rows; ++y) {
    const cv::Vec3f* in = lab.ptr<cv::Vec3f>(y);
    float* out = d.ptr<float>(y);
    for (int x = 0; x < lab.cols; ++x) {
      float best = 1e30f;
      for (int k = 0; k < centres.rows; ++k) {
        const float* c = centres.ptr<float>(k);
        const float a = in[x][0] - c[0], b = in[x][1] - c[1], e = in[x][2] - c[2];
        best = std::min(best, a * a + b * b + e * e);
      }
      out[x] = std::sqrt(best);
    }
  }
  return d;
}

float BorderPercentile(const cv::Mat& d, int strip, float q) {
  std::vector<float> v;
  for (int y = 0; y < d.rows; ++y) {
    for (int x = 0; x < d.cols; ++x) {
      if (y < strip || y >= d.rows - strip || x < strip || x >= d.cols - strip) v.push_back(d.at<float>(y, x));
    }
  }
  if (v.empty()) return 0.0f;
  const size_t at = std::min(v.size() - 1, size_t(q * v.size()));
  std::nth_element(v.begin(), v.begin() + at, v.end());
  return v[at];
}

// Keeps the largest connected shape, and pieces nearly as large (a wing a
// slender body barely joins to the other may come apart from it), and fills
// every hole they enclose: a wing is a closed outline, so what lies within
// it is wing, however much of it matches the backdrop (a clear panel, a
// patch the colour of the leaves behind). Returns the shape's area.
int LargestShape(const cv::Mat& binary, cv::Mat* mask, cv::Rect* box) {
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
  int largest = 0;
  for (int i = 1; i < n; ++i) largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
  *mask = cv::Mat::zeros(binary.size(), CV_8U);
  int area = 0;
  for (int i = 1; i < n; ++i) {
    if (stats.at<int>(i, cv::CC_STAT_AREA) < kPieceShare * largest) continue;
    const cv::Rect r(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                     stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    *box = area == 0 ? r : (*box | r);
    area += stats.at<int>(i, cv::CC_STAT_AREA);
    mask->setTo(255, labels == i);
  }
  if (area == 0) return 0;
  // Holes: pieces of the rest that do not reach the picture's edge.
  cv::Mat rest = *mask == 0;
  const int holes = cv::connectedComponentsWithStats(rest, labels, stats, centroids, 4, CV_32S);
  for (int i = 1; i < holes; ++i) {
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    const bool edge = x == 0 || y == 0 || x + w == binary.cols || y + h == binary.rows;
    if (!edge) {
      mask->setTo(255, labels == i);
      area += stats.at<int>(i, cv::CC_STAT_AREA);
    }
  }
  return area;
}

// Graph cut seeded by the colour matte: the border is background, what
// differs from it probably foreground, the rest probably background. The cut
// weighs colour models of both against smooth outlines, so dark wing
// markings next to a dark backdrop stay with the wing they lie in. It works
// on a smaller copy; the colour matte keeps the fine edge.
cv::Mat Segment(const cv::Mat& colour, const cv::Mat& binary, int strip) {
  const double f = std::min(1.0, double(kCutSide) / std::max(colour.cols, colour.rows));
  cv::Mat small, seeds, bytes;
  cv::resize(colour, small, cv::Size(), f, f, cv::INTER_AREA);
  small.convertTo(bytes, CV_8UC3, 255.0);
  cv::resize(binary, seeds, small.size(), 0, 0, cv::INTER_NEAREST);
  cv::Mat mask(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
  mask.setTo(cv::GC_PR_FGD, seeds);
  const int s = std::max(1, int(strip * f));
  mask(cv::Rect(0, 0, mask.cols, s)).setTo(cv::GC_BGD);
  mask(cv::Rect(0, mask.rows - s, mask.cols, s)).setTo(cv::GC_BGD);
  mask(cv::Rect(0, 0, s, mask.rows)).setTo(cv::GC_BGD);
  mask(cv::Rect(mask.cols - s, 0, s, mask.rows)).setTo(cv::GC_BGD);
  cv::Mat bgd, fgd;
  cv::grabCut(bytes, mask, cv::Rect(), bgd, fgd, kCutIterations, cv::GC_INIT_WITH_MASK);
  cv::Mat fg = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD), out;
  cv::resize(fg, out, binary.size(), 0, 0, cv::INTER_LINEAR);
  return out > 127;
}

cv::Vec3f LabAt(const cv::Mat& lab, cv::Point2f p) {
  const int x = std::clamp(int(std::lround(p.x)), 0, lab.cols - 1);
  const int y = std::clamp(int(std::lround(p.y)), 0, lab.rows - 1);
  return lab.at<cv::Vec3f>(y, x);
}

cv::Vec3f Mean(const std::vector<cv::Vec3f>& v, int from, int to) {
  cv::Vec3f sum(0, 0, 0);
  for (int i = from; i < to; ++i) sum += v[size_t(i)];
  return sum / float(std::max(1, to - from));
}

// How far past the outline, along the ray `profile` samples, a margin of
// even colour reaches before a sharp step to something else; 0 when none.
// The first samples may still cross the outline's own soft edge.
int MarginDepth(const std::vector<cv::Vec3f>& profile) {
  const int n = int(profile.size());
  int best = 0;
  float bestJump = 0;
  for (int e = 2 + 2 * kStepWidth; e + 2 * kStepWidth <= n; ++e) {
    // One sample either side of the step is left out: the blur spreads it.
    const cv::Vec3f inner = Mean(profile, e - kStepWidth - 1, e - 1);
    const cv::Vec3f outer = Mean(profile, e + 1, e + 1 + kStepWidth);
    const float jump = float(cv::norm(inner - outer));
    if (jump < kMarginStep || jump <= bestJump) continue;
    // The band from past the outline's own soft edge up to the step is of
    // one colour, but for a fine line in it.
    const int from = 2 + kStepWidth;
    const cv::Vec3f band = Mean(profile, from, e - 1);
    int stray = 0;
    for (int i = from; i < e - 1; ++i) stray += cv::norm(profile[size_t(i)] - band) >= 0.5f * jump;
    if (stray > kUnevenShare * (e - 1 - from)) continue;
    // What lies beyond is wider than a line (an antenna, a leg) across it.
    bool wide = true;
    for (int i = e + 1; i < e + 2 * kStepWidth && wide; ++i) {
      wide = cv::norm(profile[size_t(i)] - band) >= 0.5f * jump;
    }
    if (!wide) continue;
    best = e;
    bestJump = jump;
  }
  return best;
}

// Carries the outline out over margins that look like the backdrop but are
// held by a sharp edge on their far side: a plain or gently varying backdrop
// right outside the outline has no such edge, so the outline stays.
void ReachOverMargins(const cv::Mat& lab, int side, cv::Mat* mask) {
  const int reach = std::max(kStepWidth * 3, int(kMarginShare * side)) + kStepWidth;
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask->clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  cv::Mat grown = mask->clone();
  std::vector<cv::Vec3f> profile;
  for (const std::vector<cv::Point>& c : contours) {
    const int n = int(c.size());
    if (n < 2 * kNormalReach + 1) continue;
    std::vector<int> depths(size_t(n), 0);
    std::vector<cv::Point2f> normals(size_t(n), cv::Point2f(0, 0));
    for (int i = 0; i < n; ++i) {
      const cv::Point2f a = c[size_t((i + n - kNormalReach) % n)], b = c[size_t((i + kNormalReach) % n)];
      cv::Point2f normal(b.y - a.y, a.x - b.x);
      const float length = std::hypot(normal.x, normal.y);
      if (length < 1e-3f) continue;
      normal /= length;
      const cv::Point2f at = c[size_t(i)];
      const cv::Point probe = at + normal * 2.0f;
      if (probe.x >= 0 && probe.y >= 0 && probe.x < mask->cols && probe.y < mask->rows &&
          mask->at<uint8_t>(probe) != 0) {
        normal = -normal;  // points into the shape: turn it outward
      }
      // The ray ends where it meets the shape again: a step there is the
      // shape's own edge across a gap (between a wing and the body, say).
      profile.clear();
      for (int k = 0; k <= reach; ++k) {
        const cv::Point2f p = at + normal * float(k);
        const cv::Point q(int(std::lround(p.x)), int(std::lround(p.y)));
        if (k >= 2 && q.x >= 0 && q.y >= 0 && q.x < mask->cols && q.y < mask->rows &&
            mask->at<uint8_t>(q) != 0) {
          break;
        }
        profile.push_back(LabAt(lab, p));
      }
      depths[size_t(i)] = MarginDepth(profile);
      normals[size_t(i)] = normal;
    }
    // A margin runs along the outline: a lone deep step is the backdrop's
    // own, and a lone miss a spot where the backdrop matches the margin.
    std::vector<int> window;
    for (int i = 0; i < n; ++i) {
      window.clear();
      for (int k = -kMarginRun; k <= kMarginRun; ++k) {
        window.push_back(depths[size_t(((i + k) % n + n) % n)]);
      }
      std::nth_element(window.begin(), window.begin() + kMarginRun, window.end());
      const int depth = window[size_t(kMarginRun)];
      const cv::Point2f at = c[size_t(i)];
      if (depth > 0) cv::line(grown, at, at + normals[size_t(i)] * float(depth - 1), cv::Scalar(255), 2);
    }
  }
  *mask = grown;
}

// What the border's colours tell.
enum class BorderFinding {
  Shape,        // a shape on a background
  CutByEdges,   // a shape running off the picture's edges, left in shape->Mask
  Nothing,
};

// The shape told from the colours along the picture's border. *border is
// how far colours may stray from the border's own and still be background:
// small when the background is plain or lightly textured.
BorderFinding FindOnBorderColours(ButterflyShape* shape, std::string* found, float* border) {
  const int side = std::min(shape->Colour.cols, shape->Colour.rows);
  cv::Mat lab;
  cv::cvtColor(shape->Colour, lab, cv::COLOR_RGB2Lab);
  // Grain and JPEG blocks would otherwise speckle the matte.
  cv::GaussianBlur(lab, lab, cv::Size(0, 0), std::max(1.0, side / 400.0));

  const int strip = std::max(2, side / 50);
  cv::Mat samples = BorderSamples(lab, strip);
  const int clusters = std::min(kBackgroundClusters, samples.rows);
  cv::Mat assigned, centres;
  cv::theRNG().state = 0x6a09e667;  // the same picture always gives the same species
  cv::kmeans(samples, clusters, assigned,
             cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 20, 0.5), 2,
             cv::KMEANS_PP_CENTERS, centres);
  const cv::Mat d = DistanceFromBackground(lab, centres);
  // The border's own spread sets the threshold, so a textured or noisy
  // background needs a larger difference than a plain one.
  const float t = std::max(kMinThreshold, 1.5f * BorderPercentile(d, strip, 0.98f));
  *border = t;
  shape->Alpha = (d - t) / t;
  cv::threshold(shape->Alpha, shape->Alpha, 1.0, 1.0, cv::THRESH_TRUNC);
  cv::threshold(shape->Alpha, shape->Alpha, 0.0, 0.0, cv::THRESH_TOZERO);

  cv::Mat binary = shape->Alpha >= 0.5f;
  const double share = cv::countNonZero(binary) / double(binary.total());
  if (share < 0.002) {
    *found = "found no shape: the whole picture matches the colours of its border (a blank page?)";
    return BorderFinding::Nothing;
  }
  binary = Segment(shape->Colour, binary, strip);
  // Opening drops specks and thin antennae; closing mends gaps in the outline.
  const int k = std::max(3, side / 150) | 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
  cv::morphologyEx(binary, binary, cv::MORPH_OPEN, kernel);
  cv::morphologyEx(binary, binary, cv::MORPH_CLOSE, kernel);
  cv::Rect box;
  LargestShape(binary, &shape->Mask, &box);
  ReachOverMargins(lab, side, &shape->Mask);
  cv::morphologyEx(shape->Mask, binary, cv::MORPH_CLOSE, kernel);
  const int area = LargestShape(binary, &shape->Mask, &box);
  const double shapeShare = area / double(binary.total());
  if (shapeShare < kMinShareOfPicture) {
    *found = "found only scattered specks (the largest covers " + Percent(shapeShare) +
             " of the picture), no butterfly on a background";
    return BorderFinding::Nothing;
  }
  const int edges = (box.x == 0) + (box.y == 0) + (box.x + box.width == binary.cols) +
                    (box.y + box.height == binary.rows);
  if (shapeShare > kMaxShareOfPicture || edges >= 2) {
    *found = "found a shape that covers " + Percent(shapeShare) + " of the picture and runs off " +
             std::to_string(edges) + " of its edges (a landscape or a close-up?), "
             "not a butterfly on a background";
    return BorderFinding::CutByEdges;
  }
  cv::Mat near;
  cv::dilate(shape->Mask, near, kernel);
  shape->Alpha.setTo(0.0f, near == 0);
  // Inside the shape, colours close to the backdrop's are still the wing's.
  cv::Mat inner;
  cv::erode(shape->Mask, inner, kernel);
  shape->Alpha.setTo(1.0f, inner);
  return BorderFinding::Shape;
}

// Whether `larger` holds the mirror's shape and mirrors itself about the
// same axis: the mirror's shape is then the even core of it.
bool HoldsMirroredShape(const cv::Mat& larger, const SymmetricShape& mirrored) {
  if (mirrored.Mask.empty() || larger.size() != mirrored.Mask.size()) return false;
  const double inside =
      cv::countNonZero(mirrored.Mask & larger) / std::max(1.0, double(cv::countNonZero(mirrored.Mask)));
  return inside >= kHeldInside && MirrorOverlapAbout(mirrored, larger) >= kHoldingSymmetry;
}

// The mirror's matte holds wing the border's colours cannot tell from the
// backdrop (a dark wing tip over dark leaves): its pieces beyond the
// border's matte, wider than the two outlines' wobble, are added.
void AddMirroredWing(const cv::Mat& mirrored, ButterflyShape* shape) {
  const int side = std::min(shape->Mask.cols, shape->Mask.rows);
  const int k = std::max(5, side / kWobbleShare) | 1;
  cv::Mat extra = mirrored & ~shape->Mask;
  cv::morphologyEx(extra, extra, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
  if (cv::countNonZero(extra) == 0) return;
  shape->Mask |= extra;
  cv::Mat alpha;
  extra.convertTo(alpha, CV_32F, 1.0 / 255.0);
  cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), 0.8);
  shape->Alpha = cv::max(shape->Alpha, alpha);
}

// The matte's soft edge kept only next to the shape: what the shape has
// lost (a twig, a shadow) must not show in the texture either.
void ClearAlphaOutsideMask(ButterflyShape* shape) {
  cv::Mat near;
  const int side = std::min(shape->Mask.cols, shape->Mask.rows);
  const int k = std::max(3, side / 150) | 1;
  cv::dilate(shape->Mask, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
  shape->Alpha.setTo(0.0f, near == 0);
}

// The border's matte made even about the mirror's axis: a twig, a leaf's
// vein or a shadow touching one wing differs from the backdrop as much as
// the wing does, but has no mirror image on the other side.
void KeepEvenPart(const SymmetricShape& mirrored, ButterflyShape* shape) {
  cv::Mat even = EvenPart(mirrored, shape->Mask);
  cv::Rect box;
  if (LargestShape(even, &even, &box) == 0) return;
  shape->Mask = even;
  ClearAlphaOutsideMask(shape);
}

// Mean colour of the pixels of `lab` where `where` is set, round each pixel.
cv::Mat LocalMean(const cv::Mat& lab, const cv::Mat& where, double sigma) {
  cv::Mat weight, sum, spread;
  where.convertTo(weight, CV_32F, 1.0 / 255.0);
  std::vector<cv::Mat> ch;
  cv::split(lab, ch);
  for (cv::Mat& c : ch) c = c.mul(weight);
  cv::merge(ch, sum);
  cv::GaussianBlur(sum, sum, cv::Size(0, 0), sigma);
  cv::GaussianBlur(weight, spread, cv::Size(0, 0), sigma);
  cv::Mat mean;
  cv::Mat s3;
  cv::merge(std::vector<cv::Mat>{spread, spread, spread}, s3);
  cv::divide(sum, cv::max(s3, 1e-4), mean);
  return mean;
}

// The mirror's matte, cut on a small copy, brought to the working picture's
// pixels: along its outline each pixel goes with the side whose colours
// round it are nearer its own, where the two sides' colours differ enough
// to tell.
void SharpenOutline(const cv::Mat& colour, cv::Mat* mask) {
  const int side = std::min(mask->cols, mask->rows);
  const int reach = std::max(2, side / kSharpenShare);
  cv::Mat lab, inner, outer;
  cv::cvtColor(colour, lab, cv::COLOR_RGB2Lab);
  cv::GaussianBlur(lab, lab, cv::Size(0, 0), 1.0);
  const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
  cv::erode(*mask, inner, disc);
  cv::dilate(*mask, outer, disc);
  const cv::Mat in = LocalMean(lab, inner, 3.0 * reach), out = LocalMean(lab, outer == 0, 3.0 * reach);
  cv::Mat sharp = inner.clone();
  for (int y = 0; y < mask->rows; ++y) {
    for (int x = 0; x < mask->cols; ++x) {
      if (!outer.at<uint8_t>(y, x) || inner.at<uint8_t>(y, x)) continue;
      const cv::Vec3f p = lab.at<cv::Vec3f>(y, x), a = in.at<cv::Vec3f>(y, x), b = out.at<cv::Vec3f>(y, x);
      const bool tell = cv::norm(a - b) >= kSharpenContrast;
      const bool wing = tell ? cv::norm(p - a) < cv::norm(p - b) : mask->at<uint8_t>(y, x) != 0;
      if (wing) sharp.at<uint8_t>(y, x) = 255;
    }
  }
  cv::morphologyEx(sharp, sharp, cv::MORPH_OPEN, cv::Mat());
  cv::morphologyEx(sharp, sharp, cv::MORPH_CLOSE, cv::Mat());
  cv::Rect box;
  if (LargestShape(sharp, &sharp, &box) > 0) *mask = sharp;
}

// Whether `p` is the background `b` in shade: every channel dimmed by one
// factor, on a strongly coloured background (on grey or brown, a black or
// brown wing looks the same as its shade).
bool InShade(const cv::Vec3f& p, const cv::Vec3f& b) {
  const float top = std::max({b[0], b[1], b[2]}), bottom = std::min({b[0], b[1], b[2]});
  if (top <= 0.05f || (top - bottom) / top < kShadeMinChroma) return false;
  const float k = p.dot(b) / b.dot(b);
  if (k < kShadeDarkest || k > kShadeLightest) return false;
  const cv::Vec3f off = p - k * b;
  return off.dot(off) <= kShadeOff * kShadeOff;
}

// A wing's shadow on a leaf touches its outline and differs from the leaf
// as much as the wing does: near the outline, what is the background just
// outside dimmed evenly in every channel is shade, not wing.
void DropShadow(const cv::Mat& colour, cv::Mat* mask) {
  const int side = std::min(mask->cols, mask->rows);
  const int reach = std::max(3, int(kShadeReach * side));
  cv::Mat outer, inner;
  const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
  cv::dilate(*mask, outer, disc);
  cv::erode(*mask, inner, disc);
  const cv::Mat around = LocalMean(colour, outer == 0, 2.0 * reach);
  cv::Mat smooth;
  cv::GaussianBlur(colour, smooth, cv::Size(0, 0), 1.0);
  cv::Mat shade = cv::Mat::zeros(mask->size(), CV_8U);
  for (int y = 0; y < mask->rows; ++y) {
    for (int x = 0; x < mask->cols; ++x) {
      if (mask->at<uint8_t>(y, x) && !inner.at<uint8_t>(y, x) &&
          InShade(smooth.at<cv::Vec3f>(y, x), around.at<cv::Vec3f>(y, x))) {
        shade.at<uint8_t>(y, x) = 255;
      }
    }
  }
  cv::morphologyEx(shade, shade, cv::MORPH_OPEN, cv::Mat());
  if (cv::countNonZero(shade) == 0) return;
  cv::Mat kept = *mask & ~shade, box;
  cv::morphologyEx(kept, kept, cv::MORPH_OPEN, cv::Mat());
  cv::Rect r;
  if (LargestShape(kept, &kept, &r) > 0) *mask = kept;
}

// Wings have no part thinner than a share of the butterfly's size; what
// the border's matte holds thinner than that and reaching out further than
// it is wide is a leg, a grass blade or a twig across the gap between a
// hind wing and the body. The slivers an opening takes off the wings'
// corners stay.
void OpenThinParts(cv::Mat* mask) {
  const int k = std::max(3, int(std::sqrt(double(cv::countNonZero(*mask))) / kThinShare)) | 1;
  cv::Mat opened, far, labels;
  cv::morphologyEx(*mask, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
  cv::distanceTransform(opened == 0, far, cv::DIST_L2, 3);
  const cv::Mat thin = *mask & ~opened;
  const int n = cv::connectedComponents(thin, labels, 8, CV_32S);
  std::vector<float> reach(size_t(n), 0.0f);
  for (int y = 0; y < labels.rows; ++y) {
    for (int x = 0; x < labels.cols; ++x) {
      const int l = labels.at<int>(y, x);
      if (l > 0) reach[size_t(l)] = std::max(reach[size_t(l)], far.at<float>(y, x));
    }
  }
  for (int y = 0; y < labels.rows; ++y) {
    for (int x = 0; x < labels.cols; ++x) {
      const int l = labels.at<int>(y, x);
      if (l > 0 && reach[size_t(l)] <= k) opened.at<uint8_t>(y, x) = 255;
    }
  }
  *mask = opened;
}

}  // namespace

bool FindButterflyShape(const RgbaPicture& picture, ButterflyShape* shape, std::string* found) {
  if (picture.Width < kMinPictureSide || picture.Height < kMinPictureSide ||
      picture.Rgba.size() != size_t(picture.Width) * picture.Height * 4) {
    *found = "found a picture of only " + std::to_string(picture.Width) + " x " +
             std::to_string(picture.Height) + " pixels; a butterfly needs at least " +
             std::to_string(kMinPictureSide) + " each way";
    return false;
  }
  shape->Colour = WorkingColour(picture);
  float border = 0;
  std::string onBorder;
  const BorderFinding finding = FindOnBorderColours(shape, &onBorder, &border);
  const bool told = finding == BorderFinding::Shape;
  // The border's colours tell a butterfly on an even background well; on a
  // busy one they cannot, and the mirror must. Scattered pieces are the
  // markings that differ from a background the wings match (black wings
  // on dark bark), not the outline.
  const double solidity = told ? Solidity(shape->Mask) : 0.0;
  const bool solid = told && solidity >= kMinSolidity;
  const bool even = solid && border <= kEvenBorder;
  SymmetricShape mirrored;
  std::string why;
  if (!FindSymmetricShape(shape->Colour, &mirrored, &why)) {
    // A solid shape that holds the mirror's uneven one: the mirror could
    // not tell what shows the backdrop through the wing (clear panels)
    // from the backdrop; the border's colours could.
    if (even || (solid && HoldsMirroredShape(shape->Mask, mirrored))) return true;
    if (told && !solid) {
      *found = "found pieces of a shape that fill " + Percent(solidity) + " of their hull (a butterfly's outline " +
               Percent(kMinSolidity) + " or more), and " + why;
    } else {
      *found = told ? why : onBorder + ", and " + why;
    }
    return false;
  }
  // A close-up: the mirror's shape is only a part of a butterfly cut by the
  // picture's edges, and worse than a refusal.
  if (finding == BorderFinding::CutByEdges && HoldsMirroredShape(shape->Mask, mirrored)) {
    *found = onBorder;
    return false;
  }
  // Two independent finders that agree: the border's matte keeps its finer
  // edge. When they differ, the one that mirrors itself is the butterfly.
  // A twig or a shadow on one side is no part of either: the border's
  // matte is compared by its even part. The species' wings are drawn from
  // both sides of the shape at once, so what goes from one side as shade
  // or as a thin part goes from the other too.
  if (even && MaskOverlap(EvenPart(mirrored, shape->Mask), mirrored.Mask) >= kFindersAgree) {
    KeepEvenPart(mirrored, shape);
    AddMirroredWing(mirrored.Mask, shape);
    DropShadow(shape->Colour, &shape->Mask);
    OpenThinParts(&shape->Mask);
    KeepEvenPart(mirrored, shape);
    return true;
  }
  shape->Mask = mirrored.Mask;
  SharpenOutline(shape->Colour, &shape->Mask);
  DropShadow(shape->Colour, &shape->Mask);
  shape->Mask = EvenPart(mirrored, shape->Mask);
  shape->Mask.convertTo(shape->Alpha, CV_32F, 1.0 / 255.0);
  cv::GaussianBlur(shape->Alpha, shape->Alpha, cv::Size(0, 0), 0.8);
  shape->Candidates = mirrored.Candidates;
  return true;
}
