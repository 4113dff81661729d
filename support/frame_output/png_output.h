// Writing frames as PNG files.
#ifndef GOSSAMIRE_SUPPORT_FRAME_OUTPUT_PNG_OUTPUT_H
#define GOSSAMIRE_SUPPORT_FRAME_OUTPUT_PNG_OUTPUT_H

#include <cstdint>
#include <string>

// Writes width × height RGBA pixels, top row first, as an RGB PNG (the alpha
// a frame leaves behind means nothing on a screen). Returns false on failure.
bool WriteFramePng(const std::string& path, int width, int height, const uint8_t* rgba);

// "out/frame.png" and 123 give "out/frame-000123.png".
std::string NumberedFramePath(const std::string& out, long frame);

#endif
