/*
 * Saves single frames as PNG files without their alpha channel and makes the numbered file names
 * for a run of frames.
 */
#include "support/frame_output/png_output.h"

#include <stb_image_write.h>

#include <cstdio>
#include <vector>

bool WriteFramePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * 3 + 0] = rgba[i * 4 + 0];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  // The last argument is the distance between rows in bytes, three per pixel with no padding.
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

std::string NumberedFramePath(const std::string& out, long frame) {
  char number[32];
  snprintf(number, sizeof number, "-%06ld", frame);
  // The options insist on a name ending in ".png"; keep whatever case it has.
  if (out.size() < 4) return out + number + ".png";
  // The number goes before the last four characters: "run.PNG" and 7 give "run-000007.PNG".
  return out.substr(0, out.size() - 4) + number + out.substr(out.size() - 4);
}
