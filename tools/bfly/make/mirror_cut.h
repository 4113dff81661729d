// The matte cut with each pixel tied to its mirror image: a butterfly is
// even about its axis, so a pixel and its mirror image are either both
// wing or both background. Cutting the folded picture once, instead of each
// half on its own, lets the half with the clearer evidence decide for both.
#pragma once

#include <opencv2/core.hpp>

#include "tools/bfly/make/agreement_chance.h"

struct MirrorCutInput {
  cv::Mat Lab;        // CV_32FC3, turned so that the axis is upright
  cv::Mat Bytes;      // CV_8UC3, the same picture for the colour models
  cv::Mat Difference; // CV_32F, how far each pixel's colour lies from its mirror image's
  cv::Mat Valid;      // CV_8U, where a pixel and its mirror image both lie inside the picture
  cv::Mat Seeds;      // CV_8U, nonzero where the pixel is probably wing to begin with
  double Column = 0;  // the axis
  // How often the picture's pixels agree by chance, measured with the same
  // agreement and tolerance as Difference (a turn by a few degrees leaves
  // it as it was).
  const AgreementChance* Chance = nullptr;
  // How much each pixel's colour, against the colours of what is taken for
  // wing and background, counts beside the mirror's agreement.
  double ColourWeight = 0.5;
};

// How closely a pixel and its mirror image agree (Lab): the chance and the
// cut must use one measure.
AgreementLevels MirrorLevels();
constexpr int kMirrorTolerance = 0;  // pixels: the axis may be this far off

struct MirrorCutResult {
  cv::Mat Mask;         // CV_8U 0/255, the upright picture's size, even about the axis
  double Evidence = 0;  // nats per pixel of the picture: how much the mirror's agreement speaks for it
};

// Cuts the folded picture. False when nothing is left as wing.
bool MirrorCut(const MirrorCutInput& in, MirrorCutResult* out);
