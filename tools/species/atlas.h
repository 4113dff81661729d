// Where things lie in a species texture (512 x 512, picture rows top down):
// the upper side of a wing pair on the left, its underside on the right, and a
// strip of body parts along the bottom. A margin of the outside colour runs
// round everything, so the first stored pixel (bottom left) is always outside.
#pragma once

#include "species/shape2d.h"
#include "species/species.h"

constexpr int kAtlasSize = 512;

struct PixelRect {
  int x, y, w, h;
};

constexpr PixelRect kUpperRect{8, 8, 240, 432};
constexpr int kRegionGap = 16;  // pixels between neighbouring regions
constexpr PixelRect kUnderRect{264, 8, 240, 432};
constexpr PixelRect kHeadRect{8, 456, 56, 48};
constexpr PixelRect kThoraxRect{72, 456, 120, 48};
constexpr PixelRect kAbdomenRect{200, 456, 200, 48};
constexpr PixelRect kAntennaRect{408, 456, 40, 48};
constexpr PixelRect kEyeRect{456, 456, 48, 48};

// The wing outlines of a species with their distance grids, and the mapping
// between wing coordinates and the picture.
struct WingFrame {
  Outline Fore, Hind;
  DistanceGrid ForeGrid, HindGrid;
  float S0 = 0, C1 = 0;  // wing coordinates at the region's top left
  float K = 1;           // pixels per wing unit
  float OffsetX = 0, OffsetY = 0;

  float Union(P2 p) const;  // signed distance to the wing pair
  // Picture position (pixels, from the top left of the whole texture) of a
  // wing point in the region of one side.
  void ToPicture(P2 p, bool upper, float* x, float* y) const;
  P2 FromPicture(float x, float y, bool upper) const;
};

WingFrame MakeWingFrame(const SpeciesDef& def);
