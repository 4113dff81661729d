/*
 * Builds the pictures that bfly make's tests feed in. A species is rendered from above, blended
 * pixel by pixel over a generated background with grain, then sent through JPEG and back. The
 * background alone takes the same path with an empty view, while the mask is copied straight from
 * the view's alpha, without grain or JPEG. The random generator starts from a fixed seed for each
 * picture, so a background comes out the same with or without the butterfly.
 */
#include "tests/tools/bfly/photograph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/posix/picture/picture_decode.h"
#include "tests/support/jpeg_writer.h"
#include "tools/looks/looks.h"

namespace {

// The shipped glasswing paints its panels this colour at this opacity.
const cv::Vec3b kGlass(0xD8, 0xE4, 0xE8);
constexpr float kGlassOpacity = 0.12f;

// Soft blotches: leafy greens and browns, or many colours.
cv::Mat Blotches(PhotoBackground kind, std::mt19937* rng) {
  if (kind == PhotoBackground::Plain) return cv::Mat(kPhotoSide, kPhotoSide, CV_32FC3, cv::Scalar(70, 120, 60));
  cv::Mat coarse(16, 16, CV_32FC3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) {
      const float t = u(*rng), k = 0.6f + 0.5f * u(*rng);
      // Many-coloured cells draw each channel separately from 40 to 220. Leafy ones move between
      // (70, 110, 50) and (130, 90, 60) as t goes from 0 to 1, then are scaled by k, 0.6 to 1.1.
      coarse.at<cv::Vec3f>(y, x) = kind == PhotoBackground::ManyColoured
                                       ? cv::Vec3f(40 + 180 * u(*rng), 40 + 180 * u(*rng), 40 + 180 * u(*rng))
                                       : cv::Vec3f(70 + 60 * t, 110 - 20 * t, 50 + 10 * t) * k;
    }
  }
  cv::Mat out;
  cv::resize(coarse, out, cv::Size(kPhotoSide, kPhotoSide), 0, 0, cv::INTER_CUBIC);
  return out;
}

RgbaPicture ThroughJpeg(const cv::Mat& rgb) {
  RgbaPicture picture;
  const std::vector<uint8_t> jpeg = EncodeJpeg(rgb.ptr<uint8_t>(0), rgb.cols, rgb.rows, 3, rgb.step, JpegAtQuality(70));
  DecodedPicture decoded;
  if (!DecodePicture(jpeg.data(), jpeg.size(), &decoded)) {
    ADD_FAILURE() << "the loader cannot read the test's JPEG";
    return picture;
  }
  picture.Width = int(decoded.Width);
  picture.Height = int(decoded.Height);
  // The pixels are copied out before the decoder's buffer is freed on the next line.
  picture.Rgba.assign(decoded.Rgba, decoded.Rgba + size_t(decoded.Width) * decoded.Height * 4);
  FreeDecodedPicture(&decoded);
  return picture;
}

}  // namespace

cv::Mat ShippedTopView(const std::string& file) {
  std::vector<uint8_t> rgba;
  std::string error;
  if (!RenderTopView(std::string(SPECIES_DIR) + "/" + file, kPhotoSide, &rgba, &error)) {
    ADD_FAILURE() << error;
    return cv::Mat();
  }
  // The matrix only wraps the vector's memory, which goes away on return, so the clone is what the
  // caller can keep.
  return cv::Mat(kPhotoSide, kPhotoSide, CV_8UC4, rgba.data()).clone();
}

bool IsGlasswingGlass(const cv::Vec4b& p) {
  // The three differences are summed: (220, 230, 236) is 4 + 2 + 4 = 10 away and counts as glass,
  // while a sum of 12 does not.
  return p[3] != 0 && std::abs(p[0] - kGlass[0]) + std::abs(p[1] - kGlass[1]) + std::abs(p[2] - kGlass[2]) < 12;
}

RgbaPicture PhotographOver(const cv::Mat& top, PhotoBackground background, bool glassShowsThrough) {
  std::mt19937 rng(11);
  const cv::Mat back = Blotches(background, &rng);
  std::normal_distribution<float> grain(0.0f, 6.0f);
  cv::Mat rgb(kPhotoSide, kPhotoSide, CV_8UC3);
  for (int y = 0; y < kPhotoSide; ++y) {
    for (int x = 0; x < kPhotoSide; ++x) {
      const cv::Vec4b p = top.empty() ? cv::Vec4b(0, 0, 0, 0) : top.at<cv::Vec4b>(y, x);
      // A panel's red of 216 over the plain background's 70 becomes 216 * 0.12 + 70 * 0.88, about
      // 87 before grain.
      const float a = glassShowsThrough && IsGlasswingGlass(p) ? kGlassOpacity : p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) {
        const float v = p[c] * a + back.at<cv::Vec3f>(y, x)[c] * (1 - a) + grain(rng);
        // Grain and the cubic enlargement can both push a value past 0 or 255; the cast clamps it
        // instead of letting it wrap.
        rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uint8_t>(v);
      }
    }
  }
  return ThroughJpeg(rgb);
}

RgbaPicture BackgroundOnly(PhotoBackground background) { return PhotographOver(cv::Mat(), background, false); }

RgbaPicture SilhouetteMask(const cv::Mat& top) {
  RgbaPicture mask;
  mask.Width = mask.Height = kPhotoSide;
  for (int y = 0; y < kPhotoSide; ++y) {
    for (int x = 0; x < kPhotoSide; ++x) {
      // The view must be a full kPhotoSide square; unlike PhotographOver, this has no branch for
      // an empty one.
      const uint8_t v = top.at<cv::Vec4b>(y, x)[3];
      mask.Rgba.insert(mask.Rgba.end(), {v, v, v, 255});
    }
  }
  return mask;
}
