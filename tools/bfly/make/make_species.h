// bfly make: a species in the style of the shipped ones, built from a
// picture of a butterfly seen from above with its wings spread.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bfly/make/picture.h"
#include "tools/bflywrite/bfly_writer.h"

// The middle of the shipped species' model scales (112 to 158).
constexpr int kMadeModelScale = 135;

struct MakeOptions {
  std::string Name;               // the species' display name
  int ModelScale = kMadeModelScale;
  const RgbaPicture* Underside = nullptr;  // a picture of the underside, if any
  const RgbaPicture* Mask = nullptr;  // the butterfly painted white: used instead of finding it
};

// What bfly make found on the way, for its report.
struct MakeReport {
  float Tilt = 0;        // degrees the picture was turned
  double Symmetry = 0;   // mirror overlap of the shape
  int Triangles = 0;
  int Candidates = 1;    // butterfly-like shapes found; the most butterfly-like was made
};

// Builds the file's layout. When the picture holds no butterfly, writes
// what it found instead into *found and returns false.
bool MakeSpeciesFromPicture(const RgbaPicture& top, const MakeOptions& options,
                            BflyWriteSpec* layout, MakeReport* report, std::string* found);
