/*
 * Turns a wing outline into paint geometry: veins marched from an inner point to the edge, and
 * spots spread along the margin. The species code builds both once, then its paint callback asks
 * the cheap queries here, such as nearness or ring number, for the point being painted.
 */
#include "tools/species/patterns.h"

#include <cmath>
#include <limits>

float Distance(P2 a, P2 b) { return std::hypot(a.s - b.s, a.c - b.c); }

float Smoothstep(float e0, float e1, float x) {
  const float t = std::fmin(std::fmax((x - e0) / (e1 - e0), 0.0f), 1.0f);
  return t * t * (3 - 2 * t);
}

float Veins::DistanceTo(P2 p) const {
  float d = std::numeric_limits<float>::max();
  for (const auto& line : Lines) d = std::fmin(d, PolylineDistance(line, p));
  return d;
}

Veins RadialVeins(const Outline& o, P2 root, P2 cell_end, const std::vector<float>& degrees) {
  Veins v;
  for (float deg : degrees) {
    const float a = deg * 3.14159265f / 180.0f;
    const float ds = std::cos(a), dc = std::sin(a);
    // Marches in 0.02 steps until it leaves the outline, at most 6 units. cell_end must lie
    // inside, or the march stops at once and leaves a 0.1 stub.
    float t = 0.0f;
    while (t < 6.0f && SignedDistance(o, {cell_end.s + ds * t, cell_end.c + dc * t}) < 0) t += 0.02f;
    const P2 end{cell_end.s + ds * (t + 0.1f), cell_end.c + dc * (t + 0.1f)};
    // Bend the vein a little toward the root side, as real veins curve.
    const P2 mid{cell_end.s + ds * t * 0.5f - dc * 0.04f, cell_end.c + dc * t * 0.5f + ds * 0.04f};
    v.Lines.push_back({root, cell_end, mid, end});
  }
  return v;
}

std::vector<P2> MarginSpots(const Outline& o, float inset, float spacing,
                            const std::function<bool(P2)>& keep) {
  std::vector<P2> spots;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const P2 p = PointAlongOutline(o, float(i) / n, inset);
    // Near notches or tight bends the inset point can land too close to another stretch of edge;
    // with inset 0.13 it must be at least 0.104 deep.
    if (!keep(p) || SignedDistance(o, p) > -inset * 0.8f) continue;
    bool far = true;
    // Greedy: earlier spots win, so spacing also holds where the walk closes on its start.
    for (const P2& q : spots) far = far && Distance(p, q) >= spacing;
    if (far) spots.push_back(p);
  }
  return spots;
}

bool NearAny(const std::vector<P2>& centres, P2 p, float r) {
  const float r2 = r * r;
  for (const P2& c : centres) {
    const float ds = p.s - c.s, dc = p.c - c.c;
    if (ds * ds + dc * dc < r2) return true;
  }
  return false;
}

int RingIndex(P2 centre, P2 p, const std::vector<float>& radii, float squash) {
  const float d = std::hypot(p.s - centre.s, (p.c - centre.c) * squash);
  for (size_t i = 0; i < radii.size(); ++i) {
    if (d < radii[i]) return int(i);
  }
  return -1;
}
