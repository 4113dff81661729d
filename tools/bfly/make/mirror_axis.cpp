#include "tools/bfly/make/mirror_axis.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/agreement_chance.h"

namespace {

constexpr int kAxisSide = 128;         // the search works on a copy this size
constexpr double kCoarseStep = 2.5;    // degrees between the turns tried first
constexpr double kFineStep = 0.5;      // and around the best of them
constexpr double kMinGap = 0.06;       // of the width: nearer pairs match anything smooth
constexpr double kMiddleFrom = 0.2;    // axes lie in the middle of the width
constexpr double kApartColumns = 0.12; // of the width: another axis, another shape
constexpr double kApartDegrees = 8.0;
constexpr int kPixelValues = 6;        // x and y gradients of the three channels
constexpr float kAgreeLab = 10.0f;     // Lab: two pixels this close agree
constexpr double kWingAgrees = 0.9;    // how often a butterfly's mirrored pixels agree
constexpr double kLeastChance = 0.03;

// Per row, every pixel's gradients, their strength compressed so that a few
// hard background edges do not outweigh a whole outline; none where the
// turned picture has no pixels.
std::vector<std::vector<float>> Gradients(const cv::Mat& lab, double degrees) {
  const cv::Mat turned = TurnUpright(lab, degrees, cv::INTER_LINEAR);
  cv::Mat valid = TurnUpright(cv::Mat(lab.size(), CV_8U, cv::Scalar(255)), degrees, cv::INTER_NEAREST);
  cv::erode(valid, valid, cv::Mat(), cv::Point(-1, -1), 2);
  std::vector<cv::Mat> channels, gx(3), gy(3);
  cv::split(turned, channels);
  for (int c = 0; c < 3; ++c) {
    cv::Sobel(channels[size_t(c)], gx[size_t(c)], CV_32F, 1, 0);
    cv::Sobel(channels[size_t(c)], gy[size_t(c)], CV_32F, 0, 1);
  }
  std::vector<std::vector<float>> rows(size_t(lab.rows), std::vector<float>(size_t(lab.cols) * kPixelValues, 0.0f));
  for (int y = 0; y < lab.rows; ++y) {
    float* out = rows[size_t(y)].data();
    for (int x = 0; x < lab.cols; ++x, out += kPixelValues) {
      if (!valid.at<uint8_t>(y, x)) continue;
      float m = 0;
      for (int c = 0; c < 3; ++c) {
        out[2 * c] = gx[size_t(c)].at<float>(y, x);
        out[2 * c + 1] = gy[size_t(c)].at<float>(y, x);
        m += out[2 * c] * out[2 * c] + out[2 * c + 1] * out[2 * c + 1];
      }
      const float k = 1.0f / std::sqrt(std::sqrt(m) + 1.0f);
      for (int i = 0; i < kPixelValues; ++i) out[i] *= k;
    }
  }
  return rows;
}

// For every doubled column s from `from` to `to` (the axis at s / 2), how
// well the gradients of pixel pairs placed evenly about it mirror each
// other, as a share of all the gradients' strength.
std::vector<double> ColumnScores(const std::vector<std::vector<float>>& rows, int width, int from, int to) {
  std::vector<double> scores(size_t(2 * width), 0.0);
  const int gap = std::max(2, int(kMinGap * width));
  double energy = 0;
  for (const std::vector<float>& row : rows) {
    const float* p = row.data();
    for (int i = 0; i < width * kPixelValues; ++i) energy += double(p[i]) * p[i];
    for (int x1 = 0; x1 < width; ++x1) {
      const float* a = p + x1 * kPixelValues;
      if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0 && a[4] == 0 && a[5] == 0) continue;
      for (int x2 = std::max(x1 + gap, from - x1); x2 < width && x1 + x2 <= to; ++x2) {
        const float* b = p + x2 * kPixelValues;
        // Mirrored left to right, a gradient's x part turns round.
        const float v = a[1] * b[1] - a[0] * b[0] + a[3] * b[3] - a[2] * b[2] + a[5] * b[5] - a[4] * b[4];
        scores[size_t(x1 + x2)] += double(v);
      }
    }
  }
  for (double& s : scores) s = energy > 0 ? s / energy : 0.0;
  return scores;
}

// For every doubled column s from `from` to `to`, how much the colours of
// pixel pairs placed evenly about it agree, each agreeing pair weighed by
// how unlikely the background makes it (far apart on a busy picture: much;
// close together or on an even one: little).
std::vector<double> AgreementScores(const cv::Mat& lab, double degrees, const std::vector<double>& weight, int from,
                                    int to) {
  const cv::Mat turned = TurnUpright(lab, degrees, cv::INTER_LINEAR);
  cv::Mat valid = TurnUpright(cv::Mat(lab.size(), CV_8U, cv::Scalar(255)), degrees, cv::INTER_NEAREST);
  std::vector<double> scores(size_t(2 * lab.cols), 0.0);
  const int gap = std::max(2, int(kMinGap * lab.cols));
  const float limit = kAgreeLab * kAgreeLab;
  for (int y = 0; y < turned.rows; ++y) {
    const cv::Vec3f* p = turned.ptr<cv::Vec3f>(y);
    const uint8_t* v = valid.ptr<uint8_t>(y);
    for (int x1 = 0; x1 < turned.cols; ++x1) {
      if (!v[x1]) continue;
      for (int x2 = std::max(x1 + gap, from - x1); x2 < turned.cols && x1 + x2 <= to; ++x2) {
        if (!v[x2]) continue;
        const cv::Vec3f e = p[x1] - p[x2];
        if (e.dot(e) < limit) scores[size_t(x1 + x2)] += weight[size_t(x2 - x1)];
      }
    }
  }
  for (double& s : scores) s /= double(lab.total());
  return scores;
}

struct Peak {
  double Degrees = 0;
  int Doubled = 0;
  double Score = -1e30;
};

// What an axis is judged by: the edges that mirror across it, or the
// colours that agree across it weighed by how unlikely that is.
std::vector<double> Scores(const cv::Mat& lab, double degrees, const std::vector<double>* weight, int from, int to) {
  if (weight) return AgreementScores(lab, degrees, *weight, from, to);
  return ColumnScores(Gradients(lab, degrees), lab.cols, from, to);
}

// The best column at one turn, within the middle of the width.
Peak BestAt(const cv::Mat& lab, double degrees, const std::vector<double>* weight, int from, int to) {
  const std::vector<double> scores = Scores(lab, degrees, weight, from, to);
  Peak best;
  best.Degrees = degrees;
  for (int s = from; s <= to; ++s) {
    if (scores[size_t(s)] > best.Score) {
      best.Score = scores[size_t(s)];
      best.Doubled = s;
    }
  }
  return best;
}

// All columns at one turn, for picking several apart.
void AddPeaks(const cv::Mat& lab, double degrees, const std::vector<double>* weight, int from, int to,
              std::vector<Peak>* peaks) {
  const std::vector<double> scores = Scores(lab, degrees, weight, from, to);
  for (int s = from; s <= to; ++s) {
    const bool top = (s == from || scores[size_t(s)] >= scores[size_t(s - 1)]) &&
                     (s == to || scores[size_t(s)] >= scores[size_t(s + 1)]);
    if (top && scores[size_t(s)] > 0) peaks->push_back({degrees, s, scores[size_t(s)]});
  }
}

}  // namespace

cv::Mat UprightMap(cv::Size size, double degrees) {
  return cv::getRotationMatrix2D(cv::Point2f((size.width - 1) * 0.5f, (size.height - 1) * 0.5f), degrees, 1.0);
}

cv::Mat TurnUpright(const cv::Mat& picture, double degrees, int interpolation) {
  cv::Mat out;
  cv::warpAffine(picture, out, UprightMap(picture.size(), degrees), picture.size(), interpolation,
                 cv::BORDER_CONSTANT, cv::Scalar::all(0));
  return out;
}

std::vector<MirrorAxis> FindMirrorAxes(const cv::Mat& lab, double maxDegrees, int count, AxisEvidence evidence) {
  std::vector<MirrorAxis> axes;
  if (lab.empty() || count <= 0) return axes;
  const double f = std::min(1.0, double(kAxisSide) / std::max(lab.cols, lab.rows));
  cv::Mat small;
  cv::resize(lab, small, cv::Size(std::max(8, int(lab.cols * f)), std::max(8, int(lab.rows * f))), 0, 0,
             cv::INTER_AREA);
  const double fx = double(small.cols) / lab.cols;
  const int from = int(2 * kMiddleFrom * small.cols), to = int(2 * (1 - kMiddleFrom) * small.cols);
  std::vector<double> weights;
  if (evidence == AxisEvidence::Colours) {
    const AgreementChance chance = MeasureAgreementChance(small, cv::Mat(small.size(), CV_8U, cv::Scalar(255)),
                                                          AgreementLevels{{kAgreeLab}}, 0, kLeastChance);
    for (int d = 0; d <= small.cols; ++d) {
      weights.push_back(std::max(0.0, std::log(kWingAgrees / OverallChance(chance, 0, d))));
    }
  }
  const std::vector<double>* weight = evidence == AxisEvidence::Colours ? &weights : nullptr;
  std::vector<Peak> peaks;
  for (double a = -maxDegrees; a <= maxDegrees + 1e-9; a += kCoarseStep) AddPeaks(small, a, weight, from, to, &peaks);
  std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Score > b.Score; });
  std::vector<Peak> chosen;
  for (const Peak& p : peaks) {
    if (int(chosen.size()) >= count) break;
    bool apart = true;
    for (const Peak& c : chosen) {
      apart = apart && (std::abs(p.Doubled - c.Doubled) > 2 * kApartColumns * small.cols ||
                        std::fabs(p.Degrees - c.Degrees) > kApartDegrees);
    }
    if (apart) chosen.push_back(p);
  }
  for (const Peak& c : chosen) {
    Peak best = c;
    for (double a = c.Degrees - kCoarseStep + kFineStep; a < c.Degrees + kCoarseStep - 1e-9; a += kFineStep) {
      if (std::fabs(a) > maxDegrees + 1e-9 || std::fabs(a - c.Degrees) < 1e-9) continue;
      const Peak p = BestAt(small, a, weight, std::max(from, c.Doubled - 3), std::min(to, c.Doubled + 3));
      if (p.Score > best.Score) best = p;
    }
    MirrorAxis axis;
    axis.Degrees = best.Degrees;
    axis.Column = (best.Doubled * 0.5 + 0.5) / fx - 0.5;
    axis.Score = best.Score;
    axes.push_back(axis);
  }
  return axes;
}
