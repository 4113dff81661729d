// Every value the settings key holds: its name, type, the range the dialog
// and the scene give it, and its default. The loader, the saver and the
// README's table of the store all follow this list.
#ifndef GOSSAMIRE_SETTINGS_STORED_VALUES_H
#define GOSSAMIRE_SETTINGS_STORED_VALUES_H

#include <cstdint>

enum class StoredType { Dword, String };

struct StoredValue {
  const char* Name;
  StoredType Type;
  int32_t Least;            // a number's range
  int32_t Most;
  int32_t Default;          // a number's default
  const char* DefaultText;  // a text's default; nullptr when found on the machine at load
  bool Saved;               // written back by the settings dialog
};

// The dialog's ranges for the numbers it edits.
constexpr int32_t LeastButterflies = 5;
constexpr int32_t MostButterflies = 100;
constexpr int32_t LeastSize = 0;
constexpr int32_t MostSize = 100;
constexpr int32_t LeastSpeed = 10;
constexpr int32_t MostSpeed = 100;

inline constexpr StoredValue StoredBFlySize{"BFlySize", StoredType::Dword, LeastSize, MostSize,
                                            70, nullptr, true};
inline constexpr StoredValue StoredMaxBFly{"MaxBFly", StoredType::Dword, LeastButterflies,
                                           MostButterflies, 10, nullptr, true};
inline constexpr StoredValue StoredFlySpeed{"FlySpeed", StoredType::Dword, LeastSpeed, MostSpeed,
                                            75, nullptr, true};
// 0 a random mix of every species, 1 the one species "Selected BFly".
inline constexpr StoredValue StoredMixBFly{"MixBFly", StoredType::Dword, 0, 1, 0, nullptr, true};
// Any number but 0 is on; saving writes 1.
inline constexpr StoredValue StoredWantShadow{"WantShadow", StoredType::Dword, 0, 1, 1, nullptr,
                                              true};
// 0 screen grab, 1 wallpaper, 2 random picture from "BGPath".
inline constexpr StoredValue StoredBGType{"BGType", StoredType::Dword, 0, 2, 0, nullptr, true};
inline constexpr StoredValue StoredBGPath{"BGPath", StoredType::String, 0, 0, 0, nullptr, true};
inline constexpr StoredValue StoredSelectedBFly{"Selected BFly", StoredType::String, 0, 0, 0,
                                                "GOT-F.bfly", true};
// Only ever read: no dialog chooses the species folder.
inline constexpr StoredValue StoredBFlyPath{"BFly Path", StoredType::String, 0, 0, 0, nullptr,
                                            false};

inline constexpr const StoredValue* StoredValues[] = {
    &StoredBFlySize, &StoredMaxBFly, &StoredFlySpeed,    &StoredMixBFly, &StoredWantShadow,
    &StoredBGType,   &StoredBGPath,  &StoredSelectedBFly, &StoredBFlyPath,
};

#endif
