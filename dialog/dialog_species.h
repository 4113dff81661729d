// The settings dialog's species list: a swarm of the dialog's own, held in
// TheSwarm while the dialog is open, that scans the data folder only to name
// the species. It never makes butterflies.
#ifndef GOSSAMIRE_DIALOG_DIALOG_SPECIES_H
#define GOSSAMIRE_DIALOG_DIALOG_SPECIES_H

#include <cstdint>

// Makes the dialog's swarm for the folder, lists its valid data files and
// returns the index of selectedFile among them (0 when it is not there).
// Raises a negative *mixBFly to 0. A folder without data gives an empty list
// and no message.
int32_t OpenDialogSpecies(const char* dataFolder, const char* selectedFile, int32_t* mixBFly);
// Number of species listed.
int32_t DialogSpeciesCount();
// A listed species' display name and file name; null out of range.
const char* DialogSpeciesName(int32_t index);
const char* DialogSpeciesFile(int32_t index);
// Releases the dialog's swarm with its catalogue; harmless when there is none.
void ReleaseDialogSpecies();

#endif
