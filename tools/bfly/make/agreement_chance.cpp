#include "tools/bfly/make/agreement_chance.h"

#include <algorithm>
#include <cmath>

namespace {

const int kShifts[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384};
constexpr int kLightBins = 8, kHueBins = 8;  // Lab: L 0..100, a and b -128..127
constexpr double kPrior = 20.0;  // samples' worth of the overall chance in each colour's

int ColourBin(const cv::Vec3f& lab) {
  const int l = std::clamp(int(lab[0] * kLightBins / 100.0f), 0, kLightBins - 1);
  const int a = std::clamp(int((lab[1] + 128.0f) * kHueBins / 256.0f), 0, kHueBins - 1);
  const int b = std::clamp(int((lab[2] + 128.0f) * kHueBins / 256.0f), 0, kHueBins - 1);
  return (l * kHueBins + a) * kHueBins + b;
}

constexpr int kColourBins = kLightBins * kHueBins * kHueBins;

bool Agree(const cv::Mat& lab, int y, int x, int shift, float limit, int tolerance) {
  const cv::Vec3f a = lab.at<cv::Vec3f>(y, x);
  for (int dy = -tolerance; dy <= tolerance; ++dy) {
    for (int dx = -tolerance; dx <= tolerance; ++dx) {
      const cv::Vec3f e = a - lab.at<cv::Vec3f>(y + dy, x + shift + dx);
      if (e.dot(e) < limit) return true;
    }
  }
  return false;
}

// The chance at `distance`, between the two shifts around it (from
// certainty at 0 below the first).
double Blend(const AgreementChance& c, double distance, const double* perShift) {
  const std::vector<int>& s = c.Shifts;
  if (s.empty()) return 1.0 - c.Least;
  double v;
  if (distance <= s.front()) {
    v = 1.0 + (perShift[0] - 1.0) * std::max(0.0, distance) / s.front();
  } else if (distance >= s.back()) {
    v = perShift[s.size() - 1];
  } else {
    size_t i = 0;
    while (s[i + 1] < distance) ++i;
    const double t = (distance - s[i]) / (s[i + 1] - s[i]);
    v = perShift[i] + (perShift[i + 1] - perShift[i]) * t;
  }
  return std::clamp(v, c.Least, 1.0 - c.Least);
}

}  // namespace

AgreementChance MeasureAgreementChance(const cv::Mat& lab, const cv::Mat& valid, float agree, int tolerance,
                                       double least) {
  AgreementChance c;
  c.Least = least;
  const float limit = agree * agree;
  std::vector<double> agreeing, all;
  for (int shift : kShifts) {
    if (shift + 2 * tolerance + 2 >= lab.cols) break;
    std::vector<double> colourAgree(kColourBins, 0.0), colourAll(kColourBins, 0.0);
    double agreeSum = 0, allSum = 0;
    for (int y = tolerance; y + tolerance < lab.rows; y += 2) {
      for (int x = tolerance; x + shift + tolerance < lab.cols; x += 2) {
        if (!valid.at<uint8_t>(y, x) || !valid.at<uint8_t>(y, x + shift)) continue;
        const bool close = Agree(lab, y, x, shift, limit, tolerance);
        const int bin = ColourBin(lab.at<cv::Vec3f>(y, x));
        colourAll[size_t(bin)] += 1;
        colourAgree[size_t(bin)] += close;
        allSum += 1;
        agreeSum += close;
      }
    }
    const double overall = allSum > 0 ? agreeSum / allSum : 1.0;
    c.Shifts.push_back(shift);
    c.Overall.push_back(overall);
    for (int b = 0; b < kColourBins; ++b) {
      agreeing.push_back((colourAgree[size_t(b)] + kPrior * overall) / (colourAll[size_t(b)] + kPrior));
    }
  }
  // Stored colour-major, so that one colour's chances follow on.
  c.ByColour.assign(agreeing.size(), 0.0);
  const size_t shifts = c.Shifts.size();
  for (size_t i = 0; i < shifts; ++i) {
    for (size_t b = 0; b < size_t(kColourBins); ++b) c.ByColour[b * shifts + i] = agreeing[i * kColourBins + b];
  }
  return c;
}

double OverallChance(const AgreementChance& c, double distance) {
  return Blend(c, distance, c.Overall.data());
}

double ChanceFor(const AgreementChance& c, const cv::Vec3f& colour, double distance) {
  if (c.Shifts.empty()) return 1.0 - c.Least;
  return Blend(c, distance, c.ByColour.data() + size_t(ColourBin(colour)) * c.Shifts.size());
}
