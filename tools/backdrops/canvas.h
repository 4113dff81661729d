// A picture being painted: floating-point RGB, top row first, with the few
// strokes the backdrops are made of (gradients, noise, soft discs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Colour {
  float R = 0, G = 0, B = 0;
};

Colour Hex(uint32_t rgb);
Colour Mix(Colour a, Colour b, float t);  // t = 0 gives a, 1 gives b
Colour Times(Colour a, Colour b);         // channel by channel
float SmoothStep(float edge0, float edge1, float x);

struct Canvas {
  int Width = 0;
  int Height = 0;
  std::vector<Colour> Pixels;  // Width * Height, row 0 at the top

  Canvas(int width, int height);
  Colour& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Smooth value noise summed over octaves, each of twice the frequency and
// half the weight of the one before; about 0 to 1. x and y are in cells of
// the first octave.
float Fbm(float x, float y, int octaves, uint32_t seed);

// Numbers for placing things, the same for the same seed.
struct Scatter {
  uint32_t State;
  explicit Scatter(uint32_t seed) : State(seed) {}
  float Next();  // 0 up to 1
  float Between(float low, float high) { return low + (high - low) * Next(); }
};

// Blends colour over a disc whose edge fades out over softness pixels.
void SoftDisc(Canvas& canvas, float cx, float cy, float radius, float softness, Colour colour,
              float opacity);

// Darkens towards the corners: centre colour times 1, corners times edge.
void Vignette(Canvas& canvas, Colour edge);

// Writes the canvas as a baseline JPEG; the tiny ordered noise added first
// keeps the soft gradients from banding. False when it cannot be written.
bool WriteJpeg(const Canvas& canvas, const std::string& path, int quality);
