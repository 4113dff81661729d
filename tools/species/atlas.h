// Where things lie in a species texture (256 x 256, picture rows top down):
// the upper side of a wing pair on the left, its underside on the right, and a
// strip of body parts along the bottom. A margin of the outside colour runs
// round everything, so the first stored pixel (bottom left) is always outside.
#pragma once

#include "tools/species/shape2d.h"
#include "tools/species/species.h"

// 256 texels across hold more detail than a butterfly ever shows on screen,
// and load four times faster than 512.
constexpr int kAtlasSize = 256;

struct PixelRect {
  int x, y, w, h;
};

constexpr PixelRect kUpperRect{4, 4, 120, 216};
constexpr int kRegionGap = 8;  // pixels between neighbouring regions
constexpr PixelRect kUnderRect{132, 4, 120, 216};
constexpr PixelRect kHeadRect{4, 228, 28, 24};
constexpr PixelRect kThoraxRect{36, 228, 60, 24};
constexpr PixelRect kAbdomenRect{100, 228, 100, 24};
constexpr PixelRect kAntennaRect{204, 228, 20, 24};

// The wing outlines of a species with their distance grids, and the mapping
// between wing coordinates and the picture.
struct WingFrame {
  Outline Fore, Hind;
  DistanceGrid ForeGrid, HindGrid;
  float S0 = 0, C1 = 0;  // wing coordinates at the region's top left
  float K = 1;           // pixels per wing unit
  float OffsetX = 0, OffsetY = 0;

  // Scales and centres the wing bounds [s0, s1] x [c0, c1] into a wing
  // region, within its margin.
  void Fit(float s0, float c0, float s1, float c1);
  float Union(P2 p) const;  // signed distance to the wing pair
  // Picture position (pixels, from the top left of the whole texture) of a
  // wing point in the region of one side.
  void ToPicture(P2 p, bool upper, float* x, float* y) const;
  P2 FromPicture(float x, float y, bool upper) const;
};

WingFrame MakeWingFrame(const SpeciesDef& def);
