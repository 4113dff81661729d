// A species: one kind of butterfly ready to be shown, built from one ".bfly"
// file. It owns its uploaded textures, its skeleton and the template mesh
// that every butterfly of the kind copies; the model and the decoded pixels
// live only while it is built. The textures are made by a TextureMaker that
// the caller gives (the GL's is draw/'s GlTextureMaker), so the scene itself
// makes no GL call.
#ifndef GOSSAMIRE_SCENE_SPECIES_H
#define GOSSAMIRE_SCENE_SPECIES_H

#include <cstdint>
#include <memory>

#include "formats/texture_image.h"
#include "scene/butterfly.h"
#include "scene/skeleton.h"

class BflyFile;
struct Ms3dModel;

// How decoded textures become textures to draw with: the largest side an
// image may have, and its upload with its own alpha (by transparency mode) or
// with the alpha map's. An upload fills GlTexture and frees the pixels.
struct TextureMaker {
  uint32_t (*LargestSide)() = nullptr;
  bool (*Upload)(TextureImage& image, uint32_t mode) = nullptr;
  bool (*UploadWithAlphaMap)(TextureImage& image, const TextureImage& alphaMap) = nullptr;
};

struct Species {
  int32_t TextureCount = 0;  // texture slots; at least 1 once built
  std::unique_ptr<TextureImage[]> Textures;  // entry order; a non-texture entry's slot stays empty
  std::unique_ptr<::Skeleton> Skeleton;
  std::unique_ptr<Butterfly> Template;
  float SizeFactor = 1.0f;  // BFlySize / 100 at build time
  float Extent = 0.0f;      // largest absolute prepared vertex coordinate
  int32_t LeftWingJoint = 0;   // joint "wingl", 0 when there is none
  int32_t RightWingJoint = 0;  // joint "wingr", 0 when there is none
};

constexpr std::size_t SpeciesFileNameSize = 16384;

struct SpeciesSlot {
  char FileName[SpeciesFileNameSize] = {};  // within the butterfly folder
  char DisplayName[40] = {};                // the file's header name
  std::unique_ptr<::Species> Species;       // none until loaded
  bool Loaded = false;
};

// Builds the slot's species from folder + FileName once, its textures made by
// maker; later calls return true at once. Failures are fatal ("Unable to allocate memory!", "Unable to
// load currency!") or reported by the step that failed; the slot then stays
// unloaded without a species.
bool LoadSpecies(SpeciesSlot& slot, const char* folder, float sizeFactor,
                 const TextureMaker& maker);

// Fills a fresh species from an open data file: model, preparation, skeleton,
// textures, template (its texture chosen with the random generator), extent
// and wing joints, the textures made by maker (for the GL's, with its
// context current). On failure the species keeps
// what was made so far for ReleaseSpecies.
bool BuildSpecies(Species& species, BflyFile& file, float sizeFactor,
                  const TextureMaker& maker);

// Releases the slot's species, if any (textures, skeleton, template), and
// marks the slot not loaded.
void ReleaseSpecies(SpeciesSlot& slot);

// The model's scale: ModelScale / ((1 - sizeFactor) × 100 + 100), so 100 keeps
// the stored size at BFlySize 100 and halves it at BFlySize 0.
float ModelScaleFactor(uint8_t modelScale, float sizeFactor);

// The largest absolute x, y or z of any model vertex.
float ModelExtent(const Ms3dModel& model);

// The last joints named exactly "wingl" and "wingr"; 0 for a missing one.
void FindWingJoints(const Ms3dModel& model, int32_t* left, int32_t* right);

#endif
