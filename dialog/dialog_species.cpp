// The dialog's species list: a swarm of the dialog's own that scans the data
// folder and selects the stored species, and is released when the dialog
// closes (OK or Cancel).
#include "dialog/dialog_species.h"

#include <memory>
#include <new>

#include "scene/swarm.h"

namespace {

// Kept apart from the saver's TheSwarm: a dialog opened while a saver runs in
// the same process leaves that saver's butterflies and species alone.
std::unique_ptr<Swarm> DialogSwarm;

void CopyText(char* to, size_t size, const char* from) {
  size_t n = 0;
  for (; n + 1 < size && from[n] != '\0'; ++n) to[n] = from[n];
  to[n] = '\0';
}

const SpeciesSlot* Slot(int32_t index) {
  if (!DialogSwarm || index < 0 || index >= DialogSwarm->SpeciesCount) return nullptr;
  return &DialogSwarm->Slots[index];
}

}  // namespace

int32_t OpenDialogSpecies(const char* dataFolder, const char* selectedFile, int32_t* mixBFly) {
  ReleaseDialogSpecies();
  DialogSwarm.reset(new (std::nothrow) Swarm());
  if (!DialogSwarm) {
    if (*mixBFly < 0) *mixBFly = 0;
    return 0;
  }
  CopyText(DialogSwarm->DataFolder, sizeof DialogSwarm->DataFolder, dataFolder);
  CopyText(DialogSwarm->SelectedFile, sizeof DialogSwarm->SelectedFile, selectedFile);
  // The dialog shows no message: a folder without data gives an empty list,
  // and a file that changes or vanishes during the scan is left out. A fatal
  // message would also ask the host to quit and close the dialog at once.
  DialogSwarm->ScanFolder();
  DialogSwarm->SelectSpecies(*mixBFly);
  return DialogSwarm->SelectedIndex;
}

int32_t DialogSpeciesCount() { return DialogSwarm ? DialogSwarm->SpeciesCount : 0; }

const char* DialogSpeciesName(int32_t index) {
  const SpeciesSlot* slot = Slot(index);
  return slot ? slot->DisplayName : nullptr;
}

const char* DialogSpeciesFile(int32_t index) {
  const SpeciesSlot* slot = Slot(index);
  return slot ? slot->FileName : nullptr;
}

void ReleaseDialogSpecies() {
  if (!DialogSwarm) return;
  DialogSwarm->ReleaseButterflies();
  DialogSwarm->ReleaseCatalogue();
  DialogSwarm.reset();
}
