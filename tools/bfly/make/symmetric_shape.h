// The butterfly on a busy background: no border colour to tell it by, so it
// is found as the shape that agrees with its own mirror image about an axis
// near the middle, where the background would agree only by chance. Axes
// are told by colours that agree across them and by edges that mirror;
// each gets a matte, and the one the mirror speaks for most is kept.
#pragma once

#include <string>

#include <opencv2/core.hpp>

struct SymmetricShape {
  cv::Mat Mask;           // CV_8U 0 or 255, the picture's size
  double Agreement = 0;   // share of the matte whose pixels agree with their mirror images
  double EdgeSupport = 0; // share of the outline that lies on an edge of the picture
  double Share = 0;       // of the picture
  int Candidates = 0;     // shapes that qualified; the most butterfly-like is kept
  // The axis: the matte was cut on a copy of this size, turned by Degrees
  // (TurnUpright's sense) so that the axis stands at Column.
  cv::Size CutSize;
  double Degrees = 0, Column = 0;
};

// Below this share of its convex hull filled, a shape is pieces of a
// butterfly's markings, not its outline.
constexpr double kMinSolidity = 0.6;

// Share of the hull of a mask (CV_8U) that it fills.
double Solidity(const cv::Mat& mask);

// How well `mask` (the working picture's size) overlaps its mirror image
// about the axis `shape` was found on, as intersection over union.
double MirrorOverlapAbout(const SymmetricShape& shape, const cv::Mat& mask);

// The part of `mask` (the working picture's size) that its mirror image
// about the shape's axis overlaps: what lies on one side only (a twig, a
// vein of the leaf, a shadow) goes.
cv::Mat EvenPart(const SymmetricShape& shape, const cv::Mat& mask);

// Finds the shape in `colour` (CV_32FC3 RGB 0..1 at working size). When no
// shape is convincing, says what it found instead and returns false; Mask
// and the axis then hold the most even shape tried, if any.
bool FindSymmetricShape(const cv::Mat& colour, SymmetricShape* shape, std::string* found);
