// Helpers for the backdrop tests: picture files written in each format, a
// private X server and a GL context.
#ifndef GOSSAMIRE_TESTS_BACKDROP_BACKDROP_SUPPORT_H
#define GOSSAMIRE_TESTS_BACKDROP_BACKDROP_SUPPORT_H

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

struct Rgb {
  uint8_t R, G, B;
};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb White{255, 255, 255};

// A top-down RGBA picture in four quadrants: top-left red, top-right green,
// bottom-left blue, bottom-right white.
std::vector<uint8_t> QuadrantPicture(int width, int height);
// A picture of one colour.
std::vector<uint8_t> SolidPicture(int width, int height, Rgb colour);

enum class FileFormat { Png, Bmp, Jpeg, Gif, Webp };
const char* FormatName(FileFormat format);
// Writes a top-down RGBA picture in the format; false when it could not.
bool WritePicture(const std::string& path, FileFormat format, const std::vector<uint8_t>& rgba,
                  int width, int height);

// An Xvfb server on a display it chooses itself; DISPLAY names it while the
// object lives (and is cleared again after).
class PrivateXServer {
 public:
  // depth 24 or 16.
  PrivateXServer(int width, int height, int depth);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool Running() const { return !server_->Display().empty(); }
  const std::string& Display() const { return server_->Display(); }

 private:
  std::unique_ptr<Xvfb> server_;
};

// Makes the quadrant pattern the root window's background, so that every
// repaint of the desktop shows it. False when it could not.
bool PaintRootQuadrants();

// Reads the bound 2D texture's level 0 as RGBA rows, row 0 first.
std::vector<uint8_t> ReadBoundTexture(int* width, int* height);

// True when the colours are within tolerance of each other in every channel.
bool Near(const uint8_t* rgba, Rgb colour, int tolerance = 0);
std::string Describe(const uint8_t* rgba);


// A plain top-level window on the current display, gone with the object.
class TestWindow {
 public:
  TestWindow(int x, int y, int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  uintptr_t Id() const { return window_; }
  // The window's rectangle on the screen: x, y, width, height.
  bool Geometry(int* x, int* y, int* width, int* height) const;

 private:
  void* display_ = nullptr;
  uintptr_t window_ = 0;
};

#endif
