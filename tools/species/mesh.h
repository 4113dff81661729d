// Builds a species' MilkShape 3D model: body, head, eyes, antennae and legs on the
// root joint "body"; each wing on its own joint ("wingl", "wingr") at the wing
// root on the thorax.
//
// Body frame: forward +z, dorsal +y, the butterfly's left +x. The wing beat
// turns "wingl" about its z axis by the rotation that takes +y toward +x, and
// "wingr" the opposite way, so the wings are modelled folded upright over the
// back (along +y): angle 0 is a resting butterfly with closed wings, 90 lays
// them flat and 140 is the bottom of the down-stroke. Each wing is two layers
// with opposite winding: the one facing the other wing when closed becomes the
// upper side once the wings open, and carries the upper-side picture.
#pragma once

#include "tools/bflywrite/ms3d_writer.h"
#include "tools/species/atlas.h"
#include "tools/species/species.h"

// The wing joints' rest positions relative to the body joint (the left one;
// the right one mirrors x).
constexpr float kWingJointX = 0.1f;
constexpr float kWingJointY = 0.16f;
constexpr float kWingJointZ = 0.3f;

Ms3dWriteModel BuildButterflyModel(const SpeciesDef& def, const WingFrame& frame);

// True when every wing corner maps into its side's picture region, give or
// take half the gap between regions: the fan overhangs the painted wing and
// must sample only transparent texels there, never a neighbouring picture.
bool WingsStayInTheirRegions(const Ms3dWriteModel& model);

// True when every position, normal and texture coordinate is a finite number.
bool ModelIsFinite(const Ms3dWriteModel& model);
