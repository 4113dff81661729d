/*
 * Finds the data file of a species from the name a user gives. The settings store names the
 * folder, the listing opens each candidate to take the name from its header, and the first entry
 * that fits is the answer. ResolveSpecies runs these steps in that order and builds its error text
 * from the same folder and list it searched.
 */
#include "support/host_services/species_names.h"

#include <strings.h>

#include "base/identity.h"
#include "formats/bfly_file.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/settings_key.h"

namespace {

constexpr size_t PathSize = 260;  // the module's folder and file names fit in it
constexpr char DataPattern[] = "*.bfly";

// strcasecmp stops at a null byte, so comparing the sizes too keeps strings that hold one from
// matching by their beginnings.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string WithoutExtension(const std::string& file) {
  // Only the last dot counts: "a.b.bfly" becomes "a.b".
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

bool Matches(const SpeciesName& species, const std::string& wanted) {
  return SameText(species.Name, wanted) || SameText(species.File, wanted) ||
         SameText(WithoutExtension(species.File), wanted);
}

}  // namespace

std::string SpeciesFolder() {
  char folder[PathSize] = {};
  OpenSettingsKeyForRead(RegistryName);
  ReadBFlyPath(folder);
  CloseSettingsKey();
  return folder;
}

std::vector<SpeciesName> ListSpecies(const std::string& folder) {
  std::vector<SpeciesName> species;
  char name[PathSize];
  PlatformFileSearch* search = PlatformFindFirstFile(folder.c_str(), DataPattern, name);
  for (bool more = search != nullptr; more && species.size() < MaxListedSpecies;
       more = PlatformFindNextFile(search, name)) {
    BflyFile file;
    // A file that does not open as a species is skipped and does not count towards
    // MaxListedSpecies.
    if (!file.Open((folder + name).c_str())) continue;
    species.push_back({file.Header.Name, name});
    file.Close();
  }
  PlatformFindClose(search);
  return species;
}

bool FindSpecies(const std::vector<SpeciesName>& species, const std::string& wanted,
                 std::string* file) {
  for (const SpeciesName& one : species) {
    if (!Matches(one, wanted)) continue;
    *file = one.File;
    return true;
  }
  return false;
}

bool ResolveSpecies(const std::string& wanted, std::string* file, std::string* error) {
  const std::string folder = SpeciesFolder();
  const std::vector<SpeciesName> species = ListSpecies(folder);
  if (FindSpecies(species, wanted, file)) return true;
  // An empty list gets its own message, so that a wrong folder is told apart from a wrong name.
  if (species.empty()) {
    *error = "no species '" + wanted + "': " + folder + " holds no species data files";
    return false;
  }
  *error = "no species '" + wanted + "' in " + folder + "; there are (name, file):";
  for (const SpeciesName& one : species) *error += "\n  " + one.Name + "  " + one.File;
  return false;
}
