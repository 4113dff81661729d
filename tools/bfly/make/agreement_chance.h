// How much a pixel agreeing with its mirror image tells: pixels of a busy
// background far apart rarely agree by chance, pixels of an even one, or
// close together, often do; and a colour the background seldom shows
// seldom agrees by chance at all. The chances are measured on the picture
// itself, from pixels a given distance apart along its rows.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

struct AgreementChance {
  std::vector<int> Shifts;       // the distances measured, rising
  std::vector<double> Overall;   // per shift, for any colour
  std::vector<double> ByColour;  // per colour bin and shift
  double Least = 0;              // no agreement is surer than this
};

// Measures the chances on `lab` (CV_32FC3) where `valid` is set: two pixels
// agree when they lie within `agree` of each other, comparing each with
// the nearest of the other's pixels up to `tolerance` away.
AgreementChance MeasureAgreementChance(const cv::Mat& lab, const cv::Mat& valid, float agree, int tolerance,
                                       double least);

// The chance that two pixels `distance` apart agree by chance, for any
// colour or for pixels of `colour`; within [Least, 1 - Least].
double OverallChance(const AgreementChance& c, double distance);
double ChanceFor(const AgreementChance& c, const cv::Vec3f& colour, double distance);
