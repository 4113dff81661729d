/*
 * Turns a painted mask into a butterfly shape at working size. The checks run first, on whole
 * pixel data, equal sizes, least side and white share; the first to fail writes its reason to
 * *found and leaves *shape untouched. The mask is thresholded at full size, then shrunk to the
 * size of the shrunk colours, so the two line up pixel for pixel.
 */
#include "tools/bfly/make/mask_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

namespace {

std::string Size(const RgbaPicture& p) {
  return std::to_string(p.Width) + " x " + std::to_string(p.Height);
}

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

bool Whole(const RgbaPicture& p) {
  // Painted and WorkingColour index Rgba by these sizes without further checks; size_t comes first
  // so the product cannot overflow int.
  return p.Width > 0 && p.Height > 0 && p.Rgba.size() == size_t(p.Width) * p.Height * 4;
}

cv::Size WorkingSize(const RgbaPicture& p) {
  // Larger pictures shrink, smaller ones keep their size; the floor of 1 stops a very thin one
  // rounding to zero columns.
  const double scale = std::min(1.0, double(kWorkSide) / std::max(p.Width, p.Height));
  return cv::Size(std::max(1, int(std::lround(p.Width * scale))),
                  std::max(1, int(std::lround(p.Height * scale))));
}

// The picture's colours at working size, float RGB 0..1.
cv::Mat WorkingColour(const RgbaPicture& p) {
  cv::Mat rgba(p.Height, p.Width, CV_8UC4, const_cast<uint8_t*>(p.Rgba.data())), rgb, small, colour;
  cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
  cv::resize(rgb, small, WorkingSize(p), 0, 0, cv::INTER_AREA);
  small.convertTo(colour, CV_32FC3, 1.0 / 255.0);
  return colour;
}

// White where the mask is brighter than mid-grey; a transparent pixel is
// dark, whatever colour it keeps.
cv::Mat Painted(const RgbaPicture& m) {
  cv::Mat out(m.Height, m.Width, CV_8U);
  for (int y = 0; y < m.Height; ++y) {
    const uint8_t* p = &m.Rgba[size_t(y) * m.Width * 4];
    uint8_t* row = out.ptr<uint8_t>(y);
    for (int x = 0; x < m.Width; ++x, p += 4) {
      const int grey = (299 * p[0] + 587 * p[1] + 114 * p[2]) * p[3];  // up to 255 * 255 * 1000
      // The limit is 127.5 * 255 * 1000 = 32,512,500: opaque grey 128 gives 32,640,000 and passes,
      // 127 gives 32,385,000 and does not.
      row[x] = grey > 127 * 255 * 1000 + 500 * 255 ? 255 : 0;
    }
  }
  return out;
}

}  // namespace

bool ShapeFromMask(const RgbaPicture& picture, const RgbaPicture& mask, ButterflyShape* shape,
                   std::string* found) {
  if (!Whole(picture) || !Whole(mask)) {
    *found = "found no picture to read";
    return false;
  }
  if (mask.Width != picture.Width || mask.Height != picture.Height) {
    *found = "the mask is " + Size(mask) + " pixels, the picture " + Size(picture) +
             ": they must be the same size";
    return false;
  }
  if (picture.Width < kMinPictureSide || picture.Height < kMinPictureSide) {
    *found = "found a picture of only " + Size(picture) + " pixels; a butterfly needs at least " +
             std::to_string(kMinPictureSide) + " each way";
    return false;
  }
  const cv::Mat painted = Painted(mask);
  const double share = cv::countNonZero(painted) / double(painted.total());
  if (share < kMinMaskShare) {
    *found = "the mask is white over only " + Percent(share) +
             " of the picture: paint the butterfly white, the rest black";
    return false;
  }
  if (share > kMaxMaskShare) {
    *found = "the mask is white over " + Percent(share) +
             " of the picture: paint only the butterfly white, the rest black";
    return false;
  }
  shape->Colour = WorkingColour(picture);
  cv::Mat small;
  cv::resize(painted, small, shape->Colour.size(), 0, 0, cv::INTER_AREA);
  // Shrinking blends the outline into greys; this makes it 0 or 255 again, so a pixel three
  // quarters white (191) stays and one a quarter white (64) goes.
  shape->Mask = small > 127;
  shape->Mask.convertTo(shape->Alpha, CV_32F, 1.0 / 255.0);
  return true;
}
