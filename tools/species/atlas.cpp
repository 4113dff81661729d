/*
 * Shapes a species' wing outlines and places them in its texture. MakeWingFrame bounds both wings
 * together, lets Fit choose one scale for the pair, and only then builds the distance grids, whose
 * cell size depends on that scale. ToPicture and FromPicture apply the same fit in opposite
 * directions.
 */
#include "tools/species/atlas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kRegionMargin = 2.0f;  // pixels between wing and region edge

// Only widens the box it is given, so one box can gather both wings; start it inside out, as
// MakeWingFrame does.
void Bounds(const Outline& o, float* s0, float* c0, float* s1, float* c1) {
  for (const P2& p : o.Points) {
    *s0 = std::min(*s0, p.s);
    *s1 = std::max(*s1, p.s);
    *c0 = std::min(*c0, p.c);
    *c1 = std::max(*c1, p.c);
  }
}

}  // namespace

Outline OutlineOf(const SpeciesDef& def, bool fore) {
  Outline o = SmoothOutline(fore ? def.Fore : def.Hind, def.Scallop > 0 ? 40 : 12);
  if (def.Scallop <= 0) return o;
  // Notches along the outer margin only: the part of the outline far from
  // the wing root.
  Outline out;
  const size_t n = o.Points.size();
  for (size_t i = 0; i < n; ++i) {
    const P2 p = o.Points[i];
    const float t = float(i) / n;
    // No notch within 1 unit of the root, half depth at 1.3, full depth from 1.6 outward.
    const float weight = std::clamp((std::hypot(p.s, p.c) - 1.0f) / 0.6f, 0.0f, 1.0f);
    const float notch = std::pow(1.0f - std::fabs(std::sin(3.14159265f * def.ScallopCount * t)), 2.0f);
    const float inset = def.Scallop * weight * notch;
    const P2 a = o.Points[(i + n - 1) % n], b = o.Points[(i + 1) % n];
    const float len = std::max(std::hypot(b.s - a.s, b.c - a.c), 1e-6f);
    // Moves the point to the left of the outline's direction of travel, which is inward when the
    // points run counterclockwise with s to the right and c up.
    out.Points.push_back({p.s - (b.c - a.c) / len * inset, p.c + (b.s - a.s) / len * inset});
  }
  return out;
}

WingFrame MakeWingFrame(const SpeciesDef& def) {
  WingFrame f;
  f.Fore = OutlineOf(def, true);
  f.Hind = OutlineOf(def, false);
  float s0 = FLT_MAX, c0 = FLT_MAX, s1 = -FLT_MAX, c1 = -FLT_MAX;
  Bounds(f.Fore, &s0, &c0, &s1, &c1);
  Bounds(f.Hind, &s0, &c0, &s1, &c1);
  s0 = std::min(s0, 0.0f);
  f.Fit(s0, c0, s1, c1);
  const float step = 1.0f / f.K, pad = 8.0f / f.K;
  f.ForeGrid = MakeDistanceGrid(f.Fore, s0 - pad, c0 - pad, s1 + pad, c1 + pad, step);
  f.HindGrid = MakeDistanceGrid(f.Hind, s0 - pad, c0 - pad, s1 + pad, c1 + pad, step);
  return f;
}

void WingFrame::Fit(float s0, float c0, float s1, float c1) {
  const float w = kUpperRect.w - 2 * kRegionMargin, h = kUpperRect.h - 2 * kRegionMargin;
  // The tighter side sets the scale: bounds of 2 by 4 units in the 116 by 212 pixels give min(58,
  // 53) = 53, and the 10 pixels left across are split evenly.
  K = std::min(w / (s1 - s0), h / (c1 - c0));
  S0 = s0;
  C1 = c1;
  OffsetX = kRegionMargin + (w - (s1 - s0) * K) * 0.5f;
  OffsetY = kRegionMargin + (h - (c1 - c0) * K) * 0.5f;
}

float WingFrame::Union(P2 p) const { return std::min(ForeGrid.At(p), HindGrid.At(p)); }

void WingFrame::ToPicture(P2 p, bool upper, float* x, float* y) const {
  const PixelRect& r = upper ? kUpperRect : kUnderRect;
  *x = r.x + OffsetX + (p.s - S0) * K;
  *y = r.y + OffsetY + (C1 - p.c) * K;
}

P2 WingFrame::FromPicture(float x, float y, bool upper) const {
  const PixelRect& r = upper ? kUpperRect : kUnderRect;
  return {S0 + (x - r.x - OffsetX) / K, C1 - (y - r.y - OffsetY) / K};
}
