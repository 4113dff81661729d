// Loads a generated species file with the module's own readers (container,
// MilkShape model with its index checks, TGA decoders and the pixel
// conversion the upload uses), without a GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/bfly_file.h"
#include "formats/ms3d.h"
#include "formats/texture_image.h"

struct ShippedImage {
  uint8_t Type = 0;  // TGA image type: 2 uncompressed, 10 run-length
  uint32_t Kind = 0, Mode = 0;
  std::unique_ptr<TextureImage> Image;
  std::vector<uint8_t> Rgba;  // as uploaded; empty for the alpha map
};

struct ShippedSpecies {
  std::string FileName;
  std::string Error;  // empty when everything read
  BflyHeader Header;
  Ms3dModel Model;
  std::vector<ShippedImage> Images;  // entries 1.. in order (alpha map first if any)
};

void LoadShippedSpecies(const std::string& folder, const std::string& file_name, ShippedSpecies* out);

// The .bfly files of the build's data folder, sorted by name.
std::vector<std::string> SpeciesFiles();

// Joint index by exact name, -1 when missing.
int JointIndex(const Ms3dModel& model, const char* name);
