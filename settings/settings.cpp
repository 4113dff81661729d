/*
 * Moves the settings between the stored key and the global Settings record, and gives the scene
 * limited versions of some values. LoadSettings repairs folders and the background type as it
 * reads, but leaves numbers outside the scene's limits as stored. The Scene functions apply those
 * limits on the way out, so the record keeps what the user had.
 */
#include "settings/settings.h"

#include <cstring>

#include "base/identity.h"
#include "platform/platform.h"
#include "settings/file_search.h"
#include "settings/settings_key.h"

SettingsRecord Settings{};

namespace {

// Folder buffers given to EndWithSeparator and ReadBFlyPath must hold this many bytes.
constexpr size_t PathSize = 260;

// Ends a folder with the separator. A folder that is full already cannot
// take it and is replaced by the default, so that a folder joined with a
// name never runs together with it.
void EndWithSeparator(char* folder, const char* fallback) {
  const char separator = PlatformPathSeparator();
  size_t length = std::strlen(folder);
  if (length > 0 && folder[length - 1] == separator) return;
  // A folder of 258 characters is the longest that still has room for the separator and the
  // terminator.
  if (length + 1 >= PathSize) {
    std::memcpy(folder, fallback, std::strlen(fallback) + 1);
    length = std::strlen(folder);
    if (length > 0 && folder[length - 1] == separator) return;
  }
  folder[length] = separator;
  folder[length + 1] = '\0';
}

bool FolderHoldsPictures(const char* folder) {
  static const char* const patterns[] = {"*.jpg", "*.gif", "*.bmp"};
  return AnyMatchingFile(folder, patterns, 3);
}

int32_t ReadNumber(const StoredValue& value) { return ReadDwordValue(value.Name, value.Default); }

}  // namespace

// Reads through the settings key that is already open, so it belongs between opening and closing
// it, as in LoadSettings.
void ReadBFlyPath(char* folder) {
  const char* dataFolder = PlatformDefaultDataFolder();
  ReadStringValue(StoredBFlyPath.Name, dataFolder, folder);
  EndWithSeparator(folder, dataFolder);
}

void LoadSettings() {
  const char* pictureFolder = PlatformDefaultPictureFolder();
  OpenSettingsKeyForRead(RegistryName);
  Settings.BFlySize = ReadNumber(StoredBFlySize);
  Settings.MaxBFly = ReadNumber(StoredMaxBFly);
  Settings.MixBFly = ReadNumber(StoredMixBFly);
  Settings.WantShadow = ReadNumber(StoredWantShadow) != 0;
  Settings.FlySpeed = ReadNumber(StoredFlySpeed);
  ReadBFlyPath(Settings.BFlyPath);
  ReadStringValue(StoredSelectedBFly.Name, StoredSelectedBFly.DefaultText, Settings.SelectedBFly);
  Settings.BGType = ReadNumber(StoredBGType);
  ReadStringValue(StoredBGPath.Name, pictureFolder, Settings.BGPath);
  EndWithSeparator(Settings.BGPath, pictureFolder);
  // Checked after the separator is in place, since the search joins folder and pattern. Without a
  // picture to show, type 2 falls back to 1.
  if (Settings.BGType == 2 && !FolderHoldsPictures(Settings.BGPath)) Settings.BGType = 1;
  // This is a test and a lasting effect at once: on success the picture folder stays the process's
  // current directory.
  if (!PlatformSetCurrentDirectory(Settings.BGPath)) {
    // The folder is unusable: the wallpaper is shown, and the folder becomes
    // the current directory (empty when even that cannot be had).
    PlatformGetCurrentDirectory(Settings.BGPath, PathSize);
    Settings.BGType = 1;
  }
  Settings.SpeedFactor = static_cast<float>(Settings.FlySpeed * 0.01);
  CloseSettingsKey();
}

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

int32_t SceneButterflyCount(int32_t maxBFly) {
  // Limits the top alone; a negative count passes through unchanged.
  return maxBFly > MostButterflies ? MostButterflies : maxBFly;
}

int32_t SceneButterflySize(int32_t bflySize) { return Clamp(bflySize, LeastSize, MostSize); }

float SceneSpeedFactor(const SettingsRecord& settings) {
  const int32_t speed = Clamp(settings.FlySpeed, LeastSpeed, MostSpeed);
  // The stored factor fits the unclamped speed, so it is used only when clamping changed nothing.
  if (speed == settings.FlySpeed) return settings.SpeedFactor;
  return static_cast<float>(speed * 0.01);
}

// Writes the record as it stands, including a background type or folder that LoadSettings
// replaced. BFlyPath is read at load but not written here.
void SaveSettings() {
  if (!OpenSettingsKeyForWrite(RegistryName)) return;
  WriteDwordValue(StoredBFlySize.Name, Settings.BFlySize);
  WriteDwordValue(StoredMaxBFly.Name, Settings.MaxBFly);
  WriteDwordValue(StoredMixBFly.Name, Settings.MixBFly);
  WriteDwordValue(StoredWantShadow.Name, Settings.WantShadow ? 1 : 0);
  WriteStringValue(StoredSelectedBFly.Name, Settings.SelectedBFly);
  WriteDwordValue(StoredFlySpeed.Name, Settings.FlySpeed);
  WriteDwordValue(StoredBGType.Name, Settings.BGType);
  WriteStringValue(StoredBGPath.Name, Settings.BGPath);
  CloseSettingsKey();
}
