// Plane geometry for wing outlines. Wing coordinates: s runs outward from the
// wing root, c runs forward along the body (toward the head).
#pragma once

#include <vector>

struct P2 {
  float s = 0.0f;
  float c = 0.0f;
};

// A closed outline: a smooth curve through control points (Catmull-Rom),
// kept as a fine polygon.
struct Outline {
  std::vector<P2> Points;
};

Outline SmoothOutline(const std::vector<P2>& control, int steps_per_span = 12);

// Signed distance from p to the outline: negative inside.
float SignedDistance(const Outline& outline, P2 p);

// Distance from p to an open polyline.
float PolylineDistance(const std::vector<P2>& line, P2 p);

// Signed distances sampled on a regular grid over a box, read back with
// bilinear interpolation (exact enough near the edge, where it matters).
struct DistanceGrid {
  float S0 = 0, C0 = 0, Step = 1;
  int Cols = 0, Rows = 0;
  std::vector<float> Values;
  float At(P2 p) const;
};

DistanceGrid MakeDistanceGrid(const Outline& outline, float s0, float c0, float s1, float c1,
                              float step);

// A point on the outline at fraction t (0..1) of its length, moved inward by
// `inset` along the local normal.
P2 PointAlongOutline(const Outline& outline, float t, float inset);
