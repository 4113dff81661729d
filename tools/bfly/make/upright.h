// The butterfly turned upright about its axis of symmetry, with its body
// band and the hinge of its wings measured.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "tools/bfly/make/shape.h"

// Pictures tilted by more than this are not searched for their axis.
constexpr float kMaxTiltDegrees = 20.0f;
// Mirror overlap (intersection over union) below which a shape is not taken
// for a butterfly seen from above.
constexpr double kMinSymmetry = 0.78;

struct UprightButterfly {
  cv::Mat Colour;  // CV_32FC3 RGB, wing colours carried out past the outline
  cv::Mat Mask;    // CV_8U 0 or 255
  cv::Mat Opacity; // CV_32F: 1 over ordinary wing, toward 0 over clear panels
  float AxisX = 0;        // the column of the axis of symmetry
  float Tilt = 0;         // degrees the picture was turned to straighten it
  double Symmetry = 0;    // mirror overlap of the shape about its axis
  int BodyTop = 0, BodyBottom = 0;  // rows of the body band's ends
  float BodyHalfWidth = 0;          // pixels, the band's narrow part
  float HalfSpan = 0;               // pixels from the axis to the wing tips
  cv::Vec3f BodyColour;
};

// Finds the axis and straightens the shape. Fails, saying what it found,
// when the shape has no axis of symmetry within kMaxTiltDegrees of upright.
bool StraightenButterfly(const ButterflyShape& shape, UprightButterfly* up, std::string* found);

// Bilinear sample of the colour, clamped to the picture.
cv::Vec3f SampleColour(const cv::Mat& colour, float x, float y);
