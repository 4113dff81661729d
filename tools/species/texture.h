// Paints a species' texture pictures: wing regions supersampled so edges and
// pattern are antialiased, body parts in the strip below.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/bflywrite/tga_writer.h"
#include "tools/species/atlas.h"
#include "tools/species/species.h"

// A painted picture before it becomes a TGA: colour and coverage per pixel,
// rows top down. Coverage is the opaque fraction (0 outside every part).
struct Picture {
  int Width = kAtlasSize, Height = kAtlasSize;
  std::vector<Rgb> Colour;       // colour of the covered part of the pixel
  std::vector<float> Coverage;   // 0..1
};

Picture PaintSpeciesPicture(const SpeciesDef& def, const WingFrame& frame, int variant);

// The texture image of the species' transparency path: 24-bit with the
// outside colour blended in (colour key, brightness) or unblended colour for
// the alpha paths (32-bit with its own alpha for OwnAlpha).
TgaWriteImage TextureImage(const SpeciesDef& def, const Picture& picture);

// The shared grey alpha map of the AlphaMap path: coverage as grey.
TgaWriteImage AlphaMapImage(const Picture& picture);

// The colour-key path's key as stored bytes.
void KeyBytes(const SpeciesDef& def, uint8_t key[3]);
