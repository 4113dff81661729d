// The butterfly on a busy background: no border colour to tell it by, so it
// is found as the shape that agrees with its own mirror image about an axis
// near the middle, and differs from what surrounds it.
#pragma once

#include <string>

#include <opencv2/core.hpp>

struct SymmetricShape {
  cv::Mat Mask;           // CV_8U 0 or 255, the picture's size
  double Symmetry = 0;    // mirror overlap of the matte before it was made even
  double EdgeSupport = 0; // share of the outline that lies on an edge of the picture
  double Share = 0;       // of the picture
  int Candidates = 0;     // shapes that qualified; the most butterfly-like is kept
};

// Finds the shape in `colour` (CV_32FC3 RGB 0..1 at working size). When no
// shape is convincing, says what it found instead and returns false.
bool FindSymmetricShape(const cv::Mat& colour, SymmetricShape* shape, std::string* found);
