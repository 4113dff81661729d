// The swarm: the species catalogue (one slot per valid data file of the data
// folder) and the live butterflies. It chooses each butterfly's species,
// loads a species when a butterfly first needs it, releases waiting
// butterflies into the scene from outside the view, moves every released one
// each frame (draw/swarm_draw.h draws them).
#ifndef GOSSAMIRE_SCENE_SWARM_H
#define GOSSAMIRE_SCENE_SWARM_H

#include <cstdint>
#include <memory>

#include "math/frustum.h"
#include "scene/butterfly.h"
#include "scene/species.h"

constexpr std::size_t SwarmPathSize = 260;

// What Init takes: the settings' values as the scene uses them (the module
// fills them from the settings record) and the maker of the species' textures.
struct SwarmOptions {
  int32_t MixBFly = 0;       // 1: one chosen species; anything else: a random mix
  int32_t MaxBFly = 0;       // number of butterflies
  int32_t BFlySize = 70;     // percent
  const char* BFlyPath = "";      // data folder, ending with the separator
  const char* SelectedBFly = "";  // file name of the chosen species
  TextureMaker Textures;          // for the GL's: GlTextureMaker()
};

struct Swarm {
  std::unique_ptr<Butterfly[]> Butterflies;
  int32_t ButterflyCount = 0;
  std::unique_ptr<SpeciesSlot[]> Slots;
  int32_t SpeciesCount = 0;
  int32_t SelectedIndex = 0;
  char DataFolder[SwarmPathSize] = {};
  char SelectedFile[SwarmPathSize] = {};
  int32_t MixMode = 0;
  float SizeFactor = 1.0f;
  TextureMaker Textures;

  Swarm() = default;
  Swarm(const Swarm&) = delete;
  Swarm& operator=(const Swarm&) = delete;
  ~Swarm();

  // Takes the options, scans the catalogue and makes the butterflies, all
  // waiting Inactive. False (with the reason shown) when there is no data or
  // no memory; the swarm then holds no butterflies.
  bool Init(const SwarmOptions& options);
  // Fills Slots from DataFolder: names and display names of the valid files.
  // A failure is fatal (shown, and the host asked to quit) and gives false.
  bool ScanCatalogue();
  // The same scan without a word: a file that cannot be read when its name
  // is taken is left out of the list, and the result says what went wrong.
  // For the settings dialog, which shows no message.
  enum class ScanResult { Ok, NoData, NoMemory, FileLost };
  ScanResult ScanFolder();
  // SelectedIndex from SelectedFile (exact match; slot 0 and its name when
  // none matches); a negative mix mode becomes 0.
  void SelectSpecies(int32_t& mixMode);
  // One frame in the given view (the planes of this frame's camera):
  // waiting butterflies come in with a chance of one in twenty from outside
  // it; the others fly.
  void Update(const FrustumPlanesRecord& view, float speedFactor, float timeStep);
  void ReleaseButterflies();
  void ReleaseCatalogue();
};

// Files matching folder + pattern that open as valid data files.
int32_t CountValidFiles(const char* folder, const char* pattern);

#endif
