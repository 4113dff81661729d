// How much a pixel agreeing with its mirror image tells: pixels of a busy
// background far apart rarely agree by chance, pixels of an even one, or
// close together, often do; and a colour the background seldom shows
// seldom agrees by chance at all. The chances are measured on the picture
// itself, from pixels a given distance apart along its rows.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

// How closely two pixels agree: within the first limit, the second, ...
struct AgreementLevels {
  std::vector<float> Limits;  // Lab distances, rising
};

struct AgreementChance {
  AgreementLevels Levels;
  std::vector<int> Shifts;       // the distances measured, rising
  // Per level and shift, for any colour; per colour bin, level and shift:
  // the chance that two pixels agree within the level's limit.
  std::vector<double> Overall, ByColour;
  double Least = 0;              // no chance is surer than this
};

// Measures the chances on `lab` (CV_32FC3) where `valid` is set, comparing
// each pixel with the nearest of the other's pixels up to `tolerance` away.
AgreementChance MeasureAgreementChance(const cv::Mat& lab, const cv::Mat& valid, const AgreementLevels& levels,
                                       int tolerance, double least);

// The chance that two pixels `distance` apart agree within the level's
// limit by chance, for any colour or for pixels of `colour`; within
// [Least, 1 - Least].
double OverallChance(const AgreementChance& c, size_t level, double distance);
double ChanceFor(const AgreementChance& c, size_t level, const cv::Vec3f& colour, double distance);
