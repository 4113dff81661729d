// The dialog's species list. The swarm's catalogue (ScanCatalogue,
// SelectSpecies) is not in this tree yet; until it is, the list is empty and
// the selection stays on the first entry.
#include "settings/dialog_species.h"

int32_t OpenDialogSpecies(const char* dataFolder, const char* selectedFile, int32_t* mixBFly) {
  (void)dataFolder;
  (void)selectedFile;
  if (*mixBFly < 0) *mixBFly = 0;
  return 0;
}

int32_t DialogSpeciesCount() { return 0; }

const char* DialogSpeciesName(int32_t) { return nullptr; }

const char* DialogSpeciesFile(int32_t) { return nullptr; }

void ReleaseDialogSpecies() {}
