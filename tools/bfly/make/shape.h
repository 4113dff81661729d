// The butterfly in a picture: what differs from the picture's border, as a
// soft matte and as the largest shape with its small holes closed.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "tools/bfly/make/picture.h"

// Pictures are worked on with their longer side at most this many pixels:
// more detail than a 256-texel texture can hold, and quick for any input.
constexpr int kWorkSide = 768;
// Smaller pictures hold too little of a butterfly to build one from.
constexpr int kMinPictureSide = 64;

struct ButterflyShape {
  cv::Mat Colour;  // CV_32FC3, RGB 0..1, the picture at working size
  cv::Mat Alpha;   // CV_32F 0..1: how surely each pixel is not background
  cv::Mat Mask;    // CV_8U 0 or 255: the largest shape, small holes closed
  int Candidates = 1;  // shapes that qualified; Mask is the most butterfly-like
};

// Finds the shape. When the picture holds nothing like a butterfly on a
// background, says what it found instead and returns false.
bool FindButterflyShape(const RgbaPicture& picture, ButterflyShape* shape, std::string* found);
