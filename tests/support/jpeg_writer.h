// JPEG files made with libjpeg for tests and benchmarks: test pictures, a
// user's photo at a given quality, pictures with Exif data.
#ifndef GOSSAMIRE_TESTS_SUPPORT_JPEG_WRITER_H
#define GOSSAMIRE_TESTS_SUPPORT_JPEG_WRITER_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct JpegOptions {
  int Quality = 95;
  bool Progressive = false;
  std::vector<uint8_t> App1;  // written as an APP1 segment when not empty
};

inline JpegOptions JpegAtQuality(int quality) {
  JpegOptions options;
  options.Quality = quality;
  return options;
}

// Top-down rows of grey (1 channel) or red, green, blue (3 channels), each
// stride bytes apart, as a whole JPEG file.
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, uint32_t width, uint32_t height,
                                int channels, size_t stride, const JpegOptions& options = {});

#endif
