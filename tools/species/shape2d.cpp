/*
 * Builds smooth closed wing outlines and measures against them. SmoothOutline turns control points
 * into a fine polygon with a fixed winding, which PointAlongOutline relies on to move inward.
 * SignedDistance scans the whole polygon for each query, so MakeDistanceGrid can sample it once
 * over a box and DistanceGrid::At then answers by interpolation.
 */
#include "tools/species/shape2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float SegmentDistance(P2 a, P2 b, P2 p) {
  const float ds = b.s - a.s, dc = b.c - a.c;
  const float len2 = ds * ds + dc * dc;
  // A zero-length segment, from repeated points, counts as its first end instead of dividing by
  // zero.
  float t = len2 > 0 ? ((p.s - a.s) * ds + (p.c - a.c) * dc) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float es = a.s + t * ds - p.s, ec = a.c + t * dc - p.c;
  return std::sqrt(es * es + ec * ec);
}

bool Inside(const std::vector<P2>& poly, P2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const P2 a = poly[i], b = poly[j];
    // Even-odd rule: each edge crossed on the way toward +s flips the answer. The first test is
    // true only when the ends lie on different sides of p.c, so the division never meets a level
    // edge, and a shared corner is not counted twice.
    if ((a.c > p.c) != (b.c > p.c) && p.s < (b.s - a.s) * (p.c - a.c) / (b.c - a.c) + a.s) in = !in;
  }
  return in;
}

float SignedArea(const std::vector<P2>& poly) {
  float area = 0;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    area += poly[j].s * poly[i].c - poly[i].s * poly[j].c;
  }
  return area * 0.5f;
}

}  // namespace

Outline SmoothOutline(const std::vector<P2>& k, int steps) {
  Outline o;
  const size_t n = k.size();
  for (size_t i = 0; i < n; ++i) {
    const P2 p0 = k[(i + n - 1) % n], p1 = k[i], p2 = k[(i + 1) % n], p3 = k[(i + 2) % n];
    // The span runs from p1 to p2. t stops short of 1 because the next span starts at p2, so no
    // point is stored twice; 9 control points at 12 steps give 108.
    for (int j = 0; j < steps; ++j) {
      const float t = float(j) / steps, t2 = t * t, t3 = t2 * t;
      auto cr = [&](float a, float b, float c, float d) {
        return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      o.Points.push_back({cr(p0.s, p1.s, p2.s, p3.s), cr(p0.c, p1.c, p2.c, p3.c)});
    }
  }
  // Keep one winding (counter-clockwise in s, c) so inward normals are known.
  if (SignedArea(o.Points) < 0) std::reverse(o.Points.begin(), o.Points.end());
  return o;
}

float SignedDistance(const Outline& o, P2 p) {
  float d = std::numeric_limits<float>::max();
  for (size_t i = 0, j = o.Points.size() - 1; i < o.Points.size(); j = i++) {
    d = std::min(d, SegmentDistance(o.Points[j], o.Points[i], p));
  }
  return Inside(o.Points, p) ? -d : d;
}

float PolylineDistance(const std::vector<P2>& line, P2 p) {
  float d = std::numeric_limits<float>::max();
  for (size_t i = 1; i < line.size(); ++i) d = std::min(d, SegmentDistance(line[i - 1], line[i], p));
  return d;
}

DistanceGrid MakeDistanceGrid(const Outline& o, float s0, float c0, float s1, float c1, float step) {
  DistanceGrid g;
  g.S0 = s0;
  g.C0 = c0;
  g.Step = step;
  // The extra samples put a column beyond the far edge for interpolation: a box 1.0 wide at step
  // 0.25 gets 6 columns, reaching 1.25.
  g.Cols = int(std::ceil((s1 - s0) / step)) + 2;
  g.Rows = int(std::ceil((c1 - c0) / step)) + 2;
  g.Values.resize(size_t(g.Cols) * g.Rows);
  for (int r = 0; r < g.Rows; ++r) {
    for (int col = 0; col < g.Cols; ++col) {
      g.Values[size_t(r) * g.Cols + col] = SignedDistance(o, {s0 + col * step, c0 + r * step});
    }
  }
  return g;
}

float DistanceGrid::At(P2 p) const {
  // Staying just under the last column keeps x + 1 in range: with 6 columns fx stops at 4.999, so
  // x is 4 and the right neighbour 5. Points outside the box read the value at its border.
  const float fx = std::clamp((p.s - S0) / Step, 0.0f, float(Cols - 1) - 0.001f);
  const float fy = std::clamp((p.c - C0) / Step, 0.0f, float(Rows - 1) - 0.001f);
  const int x = int(fx), y = int(fy);
  const float ax = fx - x, ay = fy - y;
  const float* v = &Values[size_t(y) * Cols + x];
  const float top = v[0] + (v[1] - v[0]) * ax;
  const float bottom = v[Cols] + (v[Cols + 1] - v[Cols]) * ax;
  return top + (bottom - top) * ay;
}

P2 PointAlongOutline(const Outline& o, float t, float inset) {
  const size_t n = o.Points.size();
  std::vector<float> acc(n + 1, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const P2 a = o.Points[i], b = o.Points[(i + 1) % n];
    acc[i + 1] = acc[i] + std::hypot(b.s - a.s, b.c - a.c);
  }
  // The double fmod wraps any t into one lap, negatives too: -0.25 becomes 0.75, and 1 becomes 0.
  const float want = std::fmod(std::fmod(t, 1.0f) + 1.0f, 1.0f) * acc[n];
  // Finds the last corner at or before the wanted length, which also steps over zero-length edges;
  // the clamp below covers rounding up to the full length.
  size_t i = std::upper_bound(acc.begin(), acc.end(), want) - acc.begin() - 1;
  i = std::min(i, n - 1);
  const P2 a = o.Points[i], b = o.Points[(i + 1) % n];
  const float len = std::max(acc[i + 1] - acc[i], 1e-6f);
  const float f = (want - acc[i]) / len;
  // Counter-clockwise outline: the inward normal is the direction turned left.
  const float ns = -(b.c - a.c) / len, nc = (b.s - a.s) / len;
  return {a.s + (b.s - a.s) * f + ns * inset, a.c + (b.c - a.c) * f + nc * inset};
}
