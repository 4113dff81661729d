// The settings a command line gives for one run (--count, --species, ...):
// every mode of the host takes them, each leaving the stored settings alone.
#ifndef GOSSAMIRE_HOSTS_COMMON_SETTINGS_OVERLAY_H
#define GOSSAMIRE_HOSTS_COMMON_SETTINGS_OVERLAY_H

#include <string>

// Settings given for this run only; each is unset (-1 or empty) unless named.
struct SettingsOverlay {
  long Count = -1;     // MaxBFly, 5..100
  long Size = -1;      // BFlySize, 0..100
  long Speed = -1;     // FlySpeed, 10..100
  long Shadows = -1;   // WantShadow, 0 or 1
  long Backdrop = -1;  // BGType: 0 grab, 1 wallpaper, 2 folder
  std::string Folder;   // BGPath
  std::string Species;  // "random", a species' name, or its file's name

  bool Empty() const {
    return Count < 0 && Size < 0 && Speed < 0 && Shadows < 0 && Backdrop < 0 && Folder.empty() &&
           Species.empty();
  }
};

// Whether name (without its dashes) is one of the overlay's options, and
// whether it takes a value. "size" is one when its value is a number (a
// butterfly size), not WxH.
bool IsOverlayOption(const std::string& name);
bool OverlayOptionTakesValue(const std::string& name);

// Sets the overlay's value for the option; a flag's value is ignored. On a
// bad value writes a one-line reason into error and returns false.
bool SetOverlayOption(const std::string& name, const std::string& value, SettingsOverlay* overlay,
                      std::string* error);

// A whole decimal number from minimum to maximum, the whole of text (no sign,
// no spaces), into value.
bool ParseWhole(const std::string& text, long minimum, long maximum, long* value);

// The --help lines of the overlay's options.
const char* OverlayUsage();

#endif
