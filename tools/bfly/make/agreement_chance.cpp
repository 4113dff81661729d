/*
 * Compares a picture with itself, moved sideways by a series of shifts, and counts how often
 * pixels match at each level. The counts become chances per colour bin, level and shift, which the
 * two lookups blend to the distance asked for. Measuring and looking up must agree on the colour
 * bins and on the table's stride, so both number bins with ColourBin and keep one colour's chances
 * at one level side by side.
 */
#include "tools/bfly/make/agreement_chance.h"

#include <algorithm>
#include <cmath>

namespace {

// Must rise: Blend searches them in order, and measuring stops at the first that is too wide.
const int kShifts[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384};
constexpr int kLightBins = 8, kHueBins = 8;  // Lab: L 0..100, a and b -128..127
constexpr int kColourBins = kLightBins * kHueBins * kHueBins;
// A colour with 5 samples, 3 of them agreeing, and an overall chance of 0.1 gets (3 + 2) / 25 =
// 0.2, not 0.6.
constexpr double kPrior = 20.0;  // samples' worth of the overall chance in each colour's

// Lab (50, 0, 0) falls in step 4 of each axis: (4 * 8 + 4) * 8 + 4 = 292. The clamp puts L = 100,
// which would give step 8, into the last step.
int ColourBin(const cv::Vec3f& lab) {
  const int l = std::clamp(int(lab[0] * kLightBins / 100.0f), 0, kLightBins - 1);
  const int a = std::clamp(int((lab[1] + 128.0f) * kHueBins / 256.0f), 0, kHueBins - 1);
  const int b = std::clamp(int((lab[2] + 128.0f) * kHueBins / 256.0f), 0, kHueBins - 1);
  return (l * kHueBins + a) * kHueBins + b;
}

// Squared distance from the pixel to the nearest of those round (y, x + shift).
float NearestSquared(const cv::Mat& lab, int y, int x, int shift, int tolerance) {
  // Nothing here checks bounds; the caller keeps the whole window inside the picture. The result
  // stays squared, to be compared with squared limits.
  const cv::Vec3f a = lab.at<cv::Vec3f>(y, x);
  float best = 1e30f;
  for (int dy = -tolerance; dy <= tolerance; ++dy) {
    for (int dx = -tolerance; dx <= tolerance; ++dx) {
      const cv::Vec3f e = a - lab.at<cv::Vec3f>(y + dy, x + shift + dx);
      best = std::min(best, e.dot(e));
    }
  }
  return best;
}

// The chance at `distance`, between the two shifts round it (from
// certainty at 0 below the first); perShift[i] is shift i's.
double Blend(const AgreementChance& c, double distance, const double* perShift) {
  const std::vector<int>& s = c.Shifts;
  if (s.empty()) return 1.0 - c.Least;
  double v;
  if (distance <= s.front()) {
    // With a first shift of 2 and a chance of 0.4 there, distance 1 gives 1 - 0.6 / 2 = 0.7.
    v = 1.0 + (perShift[0] - 1.0) * std::max(0.0, distance) / s.front();
  } else if (distance >= s.back()) {
    v = perShift[s.size() - 1];
  } else {
    // Ends before the last shift, since distance is below it. Distance 20 lies halfway from 16 to
    // 24, so chances 0.2 and 0.1 give 0.15.
    size_t i = 0;
    while (s[i + 1] < distance) ++i;
    const double t = (distance - s[i]) / (s[i + 1] - s[i]);
    v = perShift[i] + (perShift[i + 1] - perShift[i]) * t;
  }
  // Needs Least to be at most 0.5, or the bounds would cross.
  return std::clamp(v, c.Least, 1.0 - c.Least);
}

}  // namespace

AgreementChance MeasureAgreementChance(const cv::Mat& lab, const cv::Mat& valid, const AgreementLevels& levels,
                                       int tolerance, double least) {
  AgreementChance c;
  c.Levels = levels;
  c.Least = least;
  const size_t nLevels = levels.Limits.size();
  std::vector<float> squared;
  for (float limit : levels.Limits) squared.push_back(limit * limit);
  std::vector<std::vector<double>> byShift;  // per shift: colour bin x level, then the overall per level
  for (int shift : kShifts) {
    // At 100 columns and tolerance 1, shift 96 is refused (96 + 4 = 100) and 64 is the last. A
    // very narrow picture yields no shifts, which the lookups handle.
    if (shift + 2 * tolerance + 2 >= lab.cols) break;
    std::vector<double> agree(kColourBins * nLevels, 0.0), all(kColourBins, 0.0), overall(nLevels, 0.0);
    double samples = 0;
    for (int y = tolerance; y + tolerance < lab.rows; y += 2) {
      for (int x = tolerance; x + shift + tolerance < lab.cols; x += 2) {
        // Only the two centre pixels must be valid; the neighbours searched are not checked.
        if (!valid.at<uint8_t>(y, x) || !valid.at<uint8_t>(y, x + shift)) continue;
        const float d = NearestSquared(lab, y, x, shift, tolerance);
        const size_t bin = size_t(ColourBin(lab.at<cv::Vec3f>(y, x)));
        all[bin] += 1;
        samples += 1;
        for (size_t l = 0; l < nLevels; ++l) {
          // Limits rise, so a pair within one level also counts for every looser one.
          if (d < squared[l]) {
            agree[bin * nLevels + l] += 1;
            overall[l] += 1;
          }
        }
      }
    }
    c.Shifts.push_back(shift);
    // With no samples the chance is 1: agreement then tells nothing.
    for (size_t l = 0; l < nLevels; ++l) overall[l] = samples > 0 ? overall[l] / samples : 1.0;
    for (size_t b = 0; b < size_t(kColourBins); ++b) {
      for (size_t l = 0; l < nLevels; ++l) {
        // A colour never seen gets exactly the overall chance, and the divisor cannot be 0.
        agree[b * nLevels + l] = (agree[b * nLevels + l] + kPrior * overall[l]) / (all[b] + kPrior);
      }
    }
    // The overall chances follow the last bin, where the copy below looks for them.
    agree.insert(agree.end(), overall.begin(), overall.end());
    byShift.push_back(std::move(agree));
  }
  // Stored so that one colour's (or the overall) chances at one level run
  // over the shifts with a fixed stride.
  const size_t shifts = c.Shifts.size();
  c.Overall.assign(nLevels * shifts, 0.0);
  c.ByColour.assign(size_t(kColourBins) * nLevels * shifts, 0.0);
  for (size_t i = 0; i < shifts; ++i) {
    for (size_t l = 0; l < nLevels; ++l) {
      c.Overall[l * shifts + i] = byShift[i][size_t(kColourBins) * nLevels + l];
      for (size_t b = 0; b < size_t(kColourBins); ++b) {
        // With 3 levels and 10 shifts, bin 2, level 1, shift 4 lands at (2 * 3 + 1) * 10 + 4 = 74.
        c.ByColour[(b * nLevels + l) * shifts + i] = byShift[i][b * nLevels + l];
      }
    }
  }
  return c;
}

// With nothing measured, or a level out of range, agreement counts as almost certain chance.
double OverallChance(const AgreementChance& c, size_t level, double distance) {
  if (c.Shifts.empty() || level >= c.Levels.Limits.size()) return 1.0 - c.Least;
  return Blend(c, distance, c.Overall.data() + level * c.Shifts.size());
}

// Finds the start of the colour's run over the shifts, which Blend then indexes by shift.
double ChanceFor(const AgreementChance& c, size_t level, const cv::Vec3f& colour, double distance) {
  if (c.Shifts.empty() || level >= c.Levels.Limits.size()) return 1.0 - c.Least;
  const size_t at = (size_t(ColourBin(colour)) * c.Levels.Limits.size() + level) * c.Shifts.size();
  return Blend(c, distance, c.ByColour.data() + at);
}
