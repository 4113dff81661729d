// The species a run can fly, named as the settings dialog names them: the
// data files of the folder the module reads ("BFly Path" in the settings
// store, else the default beside the module), each with the name in its
// header.
#ifndef GOSSAMIRE_SUPPORT_HOST_SERVICES_SPECIES_NAMES_H
#define GOSSAMIRE_SUPPORT_HOST_SERVICES_SPECIES_NAMES_H

#include <string>
#include <vector>

struct SpeciesName {
  std::string Name;  // the header's name, "Monarch"
  std::string File;  // the data file's name, "GOT-F.bfly"
};

// At most this many data files are listed; a folder with more is cut short.
constexpr size_t MaxListedSpecies = 4096;

// The data folder the module reads, ending with '/'.
std::string SpeciesFolder();

// The valid data files of folder (ending with '/'), in listing order.
std::vector<SpeciesName> ListSpecies(const std::string& folder);

// The file of the species called wanted: its name or its file's name, with
// or without ".bfly", in any case; the first match in the list. False when
// none matches.
bool FindSpecies(const std::vector<SpeciesName>& species, const std::string& wanted,
                 std::string* file);

// Resolves wanted against SpeciesFolder() into its file's name. False, with
// a reason that lists the species there are, when there is no such species.
bool ResolveSpecies(const std::string& wanted, std::string* file, std::string* error);

#endif
