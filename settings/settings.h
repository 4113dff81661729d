// The user's options: one process-wide record, loaded from the registry of
// the current user with a default for every value and saved back by the
// settings dialog.
#ifndef GOSSAMIRE_SETTINGS_SETTINGS_H
#define GOSSAMIRE_SETTINGS_SETTINGS_H

#include <cstdint>

#include "settings/stored_values.h"

struct SettingsRecord {
  bool WantShadow;      // butterflies cast shadows on the backdrop
  int32_t BFlySize;     // average butterfly size, percent
  int32_t FlySpeed;     // flight speed, percent
  float SpeedFactor;    // FlySpeed * 0.01, computed at load
  int32_t MixBFly;      // 0 a random mix of all species, 1 one specific species
  int32_t MaxBFly;      // number of butterflies
  int32_t BGType;       // backdrop: 0 screen grab, 1 wallpaper, 2 random picture from BGPath
  char BGPath[260];     // folder of backdrop pictures
  int32_t ListIndex;    // not stored: the dialog's position of the chosen species
  char BFlyPath[260];   // folder of the butterfly data files, ends with the separator
  char SelectedBFly[260];  // file name of the one specific species
};

extern SettingsRecord Settings;

// The settings key under HKEY_CURRENT_USER is made from this format and the
// module's registry name.
constexpr const char SettingsKeyFormat[] = "Software\\Marrowfen\\%s";

// Fills Settings from the registry; every value that cannot be read takes its
// default. Never fails.
void LoadSettings();
// "BFly Path" from the open settings key into folder (260 bytes) as the saver
// reads it: the stored folder, else the default, ending with the separator.
void ReadBFlyPath(char* folder);
// Writes Settings to the registry ("BFly Path" is only ever read). Nothing is
// written, and nothing reported, when the key cannot be opened.
void SaveSettings();

// What the scene runs with. The loader keeps every stored number as it is;
// these bring the numbers that no dialog produces, and that would make
// frames impossible, into the dialog's ranges (values within them pass
// unchanged):
// - the butterfly count above 100 becomes 100: millions of butterflies
//   cannot be made in memory or drawn in a frame. 0 to 4 stay (0 is no
//   butterflies); a negative count stays and is refused by the swarm.
int32_t SceneButterflyCount(int32_t maxBFly);
// - the size is held to 0..100: at 200 the model's scale divides by zero,
//   beyond it the model turns inside out, and below -100 flight reverses.
int32_t SceneButterflySize(int32_t bflySize);
// - the speed is held to 10..100: at 0 or below nothing ever flies into
//   view, and huge speeds throw butterflies towards infinity.
float SceneSpeedFactor(const SettingsRecord& settings);

#endif
