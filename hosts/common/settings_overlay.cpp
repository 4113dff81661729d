/*
 * Checks the settings that hold for a single run and stores them in a SettingsOverlay. The option
 * parser asks by bare name whether an option belongs here and whether it takes a value, then hands
 * both to SetOverlayOption, which sets one field or gives a reason for refusing. The numeric
 * limits stand there and again in the help text, so change them together.
 */
#include "hosts/common/settings_overlay.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

const char Usage[] =
    "Settings for this run only, in every mode, leaving the stored ones as they are:\n"
    "  --count N         number of butterflies, 5 to 100\n"
    "  --size N          average butterfly size, 0 to 100 (a number; WxH is the\n"
    "                    drawing area's size)\n"
    "  --speed N         flight speed, 10 to 100\n"
    "  --shadows, --no-shadows\n"
    "                    butterflies cast shadows on the backdrop, or not\n"
    "  --backdrop grab|wallpaper|folder\n"
    "                    the screen as it was, the desktop wallpaper, or random\n"
    "                    pictures from the folder\n"
    "  --folder PATH     the folder of backdrop pictures\n"
    "  --species NAME    one species: its name as the settings dialog shows it\n"
    "                    (\"Monarch\") or its data file's name (\"GOT-F\" or\n"
    "                    \"GOT-F.bfly\"), in any case; random for a mix of every species\n";

// On failure the field keeps its old value, and the limits go into the message: --count 4 gives
// "bad --count '4' (want a whole number from 5 to 100)".
bool Range(const std::string& name, const std::string& value, long low, long high, long* into,
           std::string* error) {
  if (ParseWhole(value, low, high, into)) return true;
  *error = "bad --" + name + " '" + value + "' (want a whole number from " + std::to_string(low) +
           " to " + std::to_string(high) + ")";
  return false;
}

// A species is named, never a path: at most a data file's name.
bool IsSpeciesName(const std::string& name) {
  return !name.empty() && name.size() <= 200 && name.find('/') == std::string::npos &&
         name != "." && name != "..";
}

}  // namespace

bool ParseWhole(const std::string& text, long minimum, long maximum, long* value) {
  // Asking for a digit first shuts out the blanks and signs strtol would accept, and the empty
  // string too.
  if (text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

// Options with a value are listed once, in OverlayOptionTakesValue; a new one needs a name there
// and a branch in SetOverlayOption.
bool IsOverlayOption(const std::string& name) {
  return OverlayOptionTakesValue(name) || name == "shadows" || name == "no-shadows";
}

bool OverlayOptionTakesValue(const std::string& name) {
  return name == "count" || name == "size" || name == "speed" || name == "backdrop" ||
         name == "folder" || name == "species";
}

bool SetOverlayOption(const std::string& name, const std::string& value, SettingsOverlay* overlay,
                      std::string* error) {
  if (name == "count") return Range(name, value, 5, 100, &overlay->Count, error);
  if (name == "size") return Range(name, value, 0, 100, &overlay->Size, error);
  if (name == "speed") return Range(name, value, 10, 100, &overlay->Speed, error);
  if (name == "shadows" || name == "no-shadows") {
    overlay->Shadows = name == "shadows" ? 1 : 0;
    return true;
  }
  if (name == "backdrop") {
    const char* const kinds[] = {"grab", "wallpaper", "folder"};
    // The index is what gets stored: grab 0, wallpaper 1, folder 2. Reordering kinds would change
    // what the stored number means.
    for (long kind = 0; kind < 3; ++kind) {
      if (value == kinds[kind]) {
        overlay->Backdrop = kind;
        return true;
      }
    }
    *error = "bad --backdrop '" + value + "' (want grab, wallpaper or folder)";
    return false;
  }
  if (name == "folder") {
    if (value.empty()) *error = "--folder needs a path";
    overlay->Folder = value;
    return !value.empty();
  }
  if (name == "species") {
    // Only the form of the name is checked here, not whether such a species exists.
    if (!IsSpeciesName(value)) *error = "bad --species '" + value + "'";
    overlay->Species = value;
    return IsSpeciesName(value);
  }
  *error = "unknown option '--" + name + "'";
  return false;
}

const char* OverlayUsage() { return Usage; }
