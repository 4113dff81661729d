// A picture for bfly make: upright RGBA rows, top first, read through the
// project's picture loader (so every format it reads is fuzzed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;
};

// Reads and decodes a picture file. On failure writes a one-line reason.
bool ReadRgbaPicture(const std::string& path, RgbaPicture* picture, std::string* error);
