// Building blocks for painting wings: veins, spots along the margin, rings.
#pragma once

#include <functional>
#include <vector>

#include "tools/species/shape2d.h"
#include "tools/species/species.h"

float Distance(P2 a, P2 b);
float Smoothstep(float e0, float e1, float x);

// Veins: polylines painted as lines of a given width.
struct Veins {
  std::vector<std::vector<P2>> Lines;
  float DistanceTo(P2 p) const;
};

// Veins fanning from `cell_end` to the outline, at the given directions
// (degrees, 0 = outward along s, 90 = forward); each starts at the root.
Veins RadialVeins(const Outline& outline, P2 root, P2 cell_end, const std::vector<float>& degrees);

// Centres of spots spaced along the outline at a depth `inset`, kept where
// keep(point) holds.
std::vector<P2> MarginSpots(const Outline& outline, float inset, float spacing,
                            const std::function<bool(P2)>& keep);

// True when p lies within radius r of any of the centres.
bool NearAny(const std::vector<P2>& centres, P2 p, float r);

// An eye spot: concentric rings from the centre out; returns the ring index
// (0 = pupil) or -1 outside. radii grow.
int RingIndex(P2 centre, P2 p, const std::vector<float>& radii, float squash = 1.0f);
