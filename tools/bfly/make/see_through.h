// Clear wing panels (a glasswing's): where the picture's background shows
// through the wing, the species' texture lets the saver's backdrop through.
#pragma once

#include <opencv2/core.hpp>

// How opaque each pixel of the butterfly is, CV_32F 0..1 at the picture's
// size: near 0 over panels that show the background the butterfly lies on,
// 1 over ordinary wing and everywhere outside the shape. colour is CV_32FC3
// RGB 0..1, mask CV_8U 0 or 255.
cv::Mat WingOpacity(const cv::Mat& colour, const cv::Mat& mask);
