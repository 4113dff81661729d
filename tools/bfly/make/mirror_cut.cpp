#include "tools/bfly/make/mirror_cut.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/detail/gcgraph.hpp>

namespace {

// A butterfly's pixel and its mirror image: closer than each of the
// levels' limits, and past the last, this often.
const float kLimits[] = {4.0f, 10.0f, 24.0f};
const double kWingShare[] = {0.7, 0.2, 0.07, 0.03};
constexpr double kMostColour = 3.0;   // nats: colours seen on both sides tell little
// Per side of a neighbour pair, against evidence in nats: an outline is
// kept where the picture has an edge, but a pixel's evidence can move it.
constexpr double kSmooth = 7.0;
constexpr double kHard = 1e6;
constexpr int kRounds = 3;            // cuts, each with colours learnt from the one before
constexpr double kTextured = 3.0;     // Lab: a patch this uneven agrees as itself
constexpr double kLeastTexture = 0.5;  // and an even one counts this much
constexpr int kBins = 16;             // per channel of the colour histograms

int Bin(const cv::Vec3b& c) { return ((c[0] * kBins / 256) * kBins + c[1] * kBins / 256) * kBins + c[2] * kBins / 256; }

struct Histograms {
  std::vector<double> Wing, Back;
};

// Colour histograms of what is now taken for wing and for background.
Histograms Learn(const cv::Mat& bytes, const cv::Mat& valid, const cv::Mat& wing) {
  Histograms h;
  h.Wing.assign(size_t(kBins * kBins * kBins), 0.5);
  h.Back.assign(size_t(kBins * kBins * kBins), 0.5);
  double wings = 0, backs = 0;
  for (int y = 0; y < bytes.rows; ++y) {
    for (int x = 0; x < bytes.cols; ++x) {
      if (!valid.at<uint8_t>(y, x)) continue;
      const int b = Bin(bytes.at<cv::Vec3b>(y, x));
      if (wing.at<uint8_t>(y, x)) {
        h.Wing[size_t(b)] += 1;
        ++wings;
      } else {
        h.Back[size_t(b)] += 1;
        ++backs;
      }
    }
  }
  for (double& v : h.Wing) v /= wings + 0.5 * h.Wing.size();
  for (double& v : h.Back) v /= backs + 0.5 * h.Back.size();
  return h;
}

double ColourEvidence(const Histograms& h, const cv::Vec3b& c) {
  if (h.Wing.empty()) return 0.0;
  const size_t b = size_t(Bin(c));
  return std::clamp(std::log(h.Wing[b] / h.Back[b]), -kMostColour, kMostColour);
}

// The folded picture: the half right of the axis, each pixel standing for
// itself and its mirror image.
struct Fold {
  int From = 0, Width = 0, Rows = 0;
  int Vertex(int x, int y) const { return y * Width + (x - From); }
};

double Beta(const cv::Mat& lab, const Fold& f) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y + 1 < f.Rows; ++y) {
    for (int x = f.From; x + 1 < lab.cols; ++x) {
      const cv::Vec3f p = lab.at<cv::Vec3f>(y, x);
      const cv::Vec3f r = p - lab.at<cv::Vec3f>(y, x + 1), d = p - lab.at<cv::Vec3f>(y + 1, x);
      sum += r.dot(r) + d.dot(d);
      n += 2;
    }
  }
  return sum > 0 ? n / (2.0 * sum) : 0.0;
}

// What the mirror's agreement alone says for each pixel pair of the fold
// being wing, in nats: for when the pair agrees, against the chance that the
// background agrees as well; against when it plainly does not.
double AgreementEvidence(const MirrorCutInput& in, const AgreementChance& chance, int x, int y) {
  const float dist = in.Difference.at<float>(y, x);
  const cv::Vec3f colour = in.Lab.at<cv::Vec3f>(y, x);
  const double distance = 2 * (x - in.Column);
  double below = 0;  // the background's chance of the levels passed
  for (size_t l = 0; l < std::size(kLimits); ++l) {
    const double within = ChanceFor(chance, l, colour, distance);
    if (dist < kLimits[l]) return std::log(kWingShare[l] / std::max(chance.Least, within - below));
    below = within;
  }
  return std::log(kWingShare[std::size(kLimits)] / std::max(chance.Least, 1.0 - below));
}

// How much a pixel pair's agreement is its own: in an even patch, pixels
// agree together, and the patch's many agreements tell no more than a few.
cv::Mat Texture(const cv::Mat& lab, const cv::Mat& mirrored) {
  auto spread = [](const cv::Mat& m) {
    cv::Mat l, mean, sq;
    cv::extractChannel(m, l, 0);
    cv::blur(l, mean, cv::Size(5, 5));
    cv::blur(l.mul(l), sq, cv::Size(5, 5));
    cv::Mat v = sq - mean.mul(mean);
    cv::max(v, 0.0, v);
    cv::sqrt(v, v);
    return v;
  };
  cv::Mat t = cv::max(spread(lab), spread(mirrored)) / kTextured;
  cv::min(t, 1.0, t);
  cv::max(t, kLeastTexture, t);
  return t;
}

// One cut of the folded picture; returns the wing on the whole picture.
cv::Mat CutOnce(const MirrorCutInput& in, const cv::Mat& texture, const cv::Mat& mirrored,
                const cv::Mat& mirroredBytes, const Fold& f, const AgreementChance& chance, const Histograms& h,
                double beta, const cv::Mat& hard) {
  cv::detail::GCGraph<double> graph(unsigned(f.Width * f.Rows), unsigned(f.Width * f.Rows * 8));
  for (int y = 0; y < f.Rows; ++y) {
    for (int x = f.From; x < in.Lab.cols; ++x) {
      const int v = graph.addVtx();
      if (hard.at<uint8_t>(y, x)) {
        graph.addTermWeights(v, 0, kHard);
        continue;
      }
      double a = AgreementEvidence(in, chance, x, y);
      if (a > 0) a *= texture.at<float>(y, x);
      const double e = a + in.ColourWeight * (ColourEvidence(h, in.Bytes.at<cv::Vec3b>(y, x)) +
                                              ColourEvidence(h, mirroredBytes.at<cv::Vec3b>(y, x)));
      graph.addTermWeights(v, std::max(e, 0.0), std::max(-e, 0.0));
    }
  }
  auto weight = [&](int x0, int y0, int x1, int y1, double scale) {
    const cv::Vec3f a = in.Lab.at<cv::Vec3f>(y0, x0) - in.Lab.at<cv::Vec3f>(y1, x1);
    const cv::Vec3f b = mirrored.at<cv::Vec3f>(y0, x0) - mirrored.at<cv::Vec3f>(y1, x1);
    return scale * kSmooth * (std::exp(-beta * a.dot(a)) + std::exp(-beta * b.dot(b)));
  };
  const double diagonal = 1.0 / std::sqrt(2.0);
  for (int y = 0; y < f.Rows; ++y) {
    for (int x = f.From; x < in.Lab.cols; ++x) {
      const int v = f.Vertex(x, y);
      if (x + 1 < in.Lab.cols) {
        const double w = weight(x, y, x + 1, y, 1.0);
        graph.addEdges(v, f.Vertex(x + 1, y), w, w);
      }
      if (y + 1 < f.Rows) {
        const double w = weight(x, y, x, y + 1, 1.0);
        graph.addEdges(v, f.Vertex(x, y + 1), w, w);
        if (x + 1 < in.Lab.cols) {
          const double d = weight(x, y, x + 1, y + 1, diagonal);
          graph.addEdges(v, f.Vertex(x + 1, y + 1), d, d);
        }
        if (x > f.From) {
          const double d = weight(x, y, x - 1, y + 1, diagonal);
          graph.addEdges(v, f.Vertex(x - 1, y + 1), d, d);
        }
      }
    }
  }
  graph.maxFlow();
  cv::Mat wing = cv::Mat::zeros(in.Lab.size(), CV_8U);
  for (int y = 0; y < f.Rows; ++y) {
    for (int x = 0; x < in.Lab.cols; ++x) {
      const int right = x >= f.From ? x : int(std::lround(2 * in.Column - x));
      if (right < f.From || right >= in.Lab.cols) continue;
      if (graph.inSourceSegment(f.Vertex(right, y))) wing.at<uint8_t>(y, x) = 255;
    }
  }
  return wing;
}

cv::Mat MirrorOf(const cv::Mat& m, double column) {
  const cv::Mat map = (cv::Mat_<double>(2, 3) << -1, 0, 2 * column, 0, 1, 0);
  cv::Mat out;
  cv::warpAffine(m, out, map, m.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return out;
}

}  // namespace

AgreementLevels MirrorLevels() { return AgreementLevels{std::vector<float>(std::begin(kLimits), std::end(kLimits))}; }

bool MirrorCut(const MirrorCutInput& in, MirrorCutResult* out) {
  Fold f;
  f.From = std::max(0, int(std::ceil(in.Column - 1e-9)));
  f.Width = in.Lab.cols - f.From;
  f.Rows = in.Lab.rows;
  if (f.Width < 2 || f.Rows < 2) return false;
  const cv::Mat mirrored = MirrorOf(in.Lab, in.Column), mirroredBytes = MirrorOf(in.Bytes, in.Column);
  // The picture's own border and what lies beyond it are background.
  cv::Mat inside;
  cv::erode(in.Valid, inside, cv::Mat(), cv::Point(-1, -1), 2);
  const cv::Mat hard = inside == 0;
  if (!in.Chance) return false;
  const AgreementChance& chance = *in.Chance;
  const double beta = Beta(in.Lab, f);
  const cv::Mat texture = Texture(in.Lab, mirrored);
  cv::Mat wing = in.Seeds.clone();
  for (int round = 0; round < (in.ColourWeight > 0 ? kRounds : 1); ++round) {
    const Histograms h = in.ColourWeight > 0 ? Learn(in.Bytes, in.Valid, wing) : Histograms();
    wing = CutOnce(in, texture, mirrored, mirroredBytes, f, chance, h, beta, hard);
    if (cv::countNonZero(wing) == 0) return false;
  }
  double evidence = 0;
  for (int y = 0; y < f.Rows; ++y) {
    for (int x = f.From; x < in.Lab.cols; ++x) {
      if (wing.at<uint8_t>(y, x)) evidence += std::max(0.0, AgreementEvidence(in, chance, x, y));
    }
  }
  out->Mask = wing;
  out->Evidence = evidence / double(in.Lab.total());
  return true;
}
