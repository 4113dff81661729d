// Pictures for bfly make's tests: a shipped species drawn from above over a
// background, as a user's photo of it would be, and its silhouette as a mask.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "tools/bfly/make/picture.h"

constexpr int kPhotoSide = 512;

enum class PhotoBackground { Plain, Leafy, ManyColoured };

// A shipped species from above with its wings flat, RGBA (CV_8UC4) of
// kPhotoSide each way, alpha 255 where drawn; empty, with a test failure
// added, when it cannot be drawn.
cv::Mat ShippedTopView(const std::string& file);

// The shipped glasswing's panel colour, drawn opaque in a top view.
bool IsGlasswingGlass(const cv::Vec4b& pixel);

// The top view over the background with grain, through JPEG at quality 70
// and the project's loader, as a photo comes. With glassShowsThrough, the
// glasswing's panels let the background through as the real wing does.
RgbaPicture PhotographOver(const cv::Mat& top, PhotoBackground background, bool glassShowsThrough);

// The background alone, as the same photo would show it without the butterfly.
RgbaPicture BackgroundOnly(PhotoBackground background);

// The top view's drawn silhouette, white on black.
RgbaPicture SilhouetteMask(const cv::Mat& top);
