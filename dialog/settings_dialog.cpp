/*
 * Runs the settings dialog from messages: opening loads the settings and fills the controls,
 * scroll and command messages edit the shared Settings record directly, and OK or Cancel closes
 * it. Because edits go straight into Settings, Cancel needs the copy taken at opening to undo
 * them, while OK saves the record. The species list exists only from opening until one of those
 * two buttons.
 */
#include "dialog/settings_dialog.h"

#include <cstring>

#include "dialog/dialog_species.h"
#include "platform/platform.h"
#include "settings/settings.h"

// The positions are the stored values: ApplyEnabling takes MixBFly 1 as the specific butterfly and
// BGType 2 as the random image, so reordering the entries would change what a saved setting means.
const char* const MixListEntries[2] = {"Random Butterflies", "One Specific Butterfly"};
const char* const BackdropListEntries[3] = {"Grab Current Screen", "Use My Wallpaper",
                                            "Load Random Image"};

namespace {

constexpr uint32_t Low16(uintptr_t word) { return static_cast<uint32_t>(word & 0xFFFF); }

// The record as it was before the dialog loaded it: Cancel puts it back, so
// that a saver running in the same process keeps its options.
SettingsRecord SettingsBeforeDialog;

// The species list is usable only for one specific species, the folder
// button only for the random-picture backdrop.
void ApplyEnabling(DialogControls& dialog) {
  dialog.Enable(IdSpeciesList, Settings.MixBFly == 1);
  dialog.Enable(IdFolderButton, Settings.BGType == 2);
}

void FillList(DialogControls& dialog, int id, const char* const* entries, int count,
              int32_t selected) {
  for (int i = 0; i < count; ++i) dialog.AddListEntry(id, entries[i]);
  dialog.SetListSelection(id, selected);
}

void OpenDialog(DialogControls& dialog) {
  // Copied before LoadSettings overwrites the record; any later and Cancel would put back the
  // loaded options instead of the earlier ones.
  SettingsBeforeDialog = Settings;
  LoadSettings();
  // Needs the folder and file name just loaded, and raises a negative MixBFly to 0, so it comes
  // before the enabling and list selection that read MixBFly.
  Settings.ListIndex =
      OpenDialogSpecies(Settings.BFlyPath, Settings.SelectedBFly, &Settings.MixBFly);

  dialog.SetScrollRange(IdCountScroll, LeastButterflies, MostButterflies, false);
  dialog.SetScrollPos(IdCountScroll, Settings.MaxBFly, true);
  dialog.SetScrollRange(IdSizeScroll, LeastSize, MostSize, false);
  dialog.SetScrollPos(IdSizeScroll, Settings.BFlySize, true);
  dialog.SetScrollRange(IdSpeedScroll, LeastSpeed, MostSpeed, false);
  dialog.SetScrollPos(IdSpeedScroll, Settings.FlySpeed, true);

  dialog.SetCheck(IdShadowCheck, Settings.WantShadow);
  ApplyEnabling(dialog);

  FillList(dialog, IdMixList, MixListEntries, 2, Settings.MixBFly);
  const int32_t species = DialogSpeciesCount();
  for (int32_t i = 0; i < species; ++i) dialog.AddListEntry(IdSpeciesList, DialogSpeciesName(i));
  dialog.SetListSelection(IdSpeciesList, Settings.ListIndex);
  FillList(dialog, IdBackdropList, BackdropListEntries, 3, Settings.BGType);

  dialog.SetText(IdFolderButton, Settings.BGPath);
}

// A list without a selection (a stored value outside its entries) leaves its
// field as it was rather than storing -1.
void TakeSelection(DialogControls& dialog, int id, int32_t* field) {
  const int selection = dialog.ListSelection(id);
  if (selection >= 0) *field = selection;
}

void Accept(DialogControls& dialog) {
  // Unlike the two lists below, a negative result is stored here; SelectedBFly then keeps its file
  // name.
  Settings.ListIndex = dialog.ListSelection(IdSpeciesList);
  if (Settings.ListIndex >= 0) {
    const char* file = DialogSpeciesFile(Settings.ListIndex);
    // Listed names always fit a 260-byte path; a longer one is never cut.
    if (file && std::strlen(file) < sizeof Settings.SelectedBFly) {
      std::strcpy(Settings.SelectedBFly, file);
    }
  }
  TakeSelection(dialog, IdMixList, &Settings.MixBFly);
  TakeSelection(dialog, IdBackdropList, &Settings.BGType);
  SaveSettings();
  // Released only after the file name has been copied, since DialogSpeciesFile reads it from a
  // slot of this list.
  ReleaseDialogSpecies();
  dialog.EndDialog(1);
}

void ChooseFolder(DialogControls& dialog) {
  char path[DialogPathSize] = {};
  if (!dialog.BrowseForFolder(path)) return;
  path[DialogPathSize - 1] = '\0';
  size_t length = std::strlen(path);
  if (length == 0) return;
  const char separator = PlatformPathSeparator();
  if (path[length - 1] != separator) {
    // A path that leaves no room for the separator is not taken.
    if (length + 1 >= sizeof Settings.BGPath) return;
    path[length++] = separator;
    path[length] = '\0';
  }
  std::memcpy(Settings.BGPath, path, length + 1);
  dialog.SetText(IdFolderButton, Settings.BGPath);
}

bool Command(DialogControls& dialog, int id) {
  switch (id) {
    case IdOk:
      Accept(dialog);
      break;
    case IdCancel:
      // Nothing is written; the dialog's swarm goes all the same.
      ReleaseDialogSpecies();
      Settings = SettingsBeforeDialog;
      // The same 1 as for OK, so the result does not tell the two apart.
      dialog.EndDialog(1);
      break;
    case IdHelp:
      dialog.OpenHelp();
      break;
    case IdWebButton:
    case IdPicture:
      dialog.OpenWebPage();
      break;
    case IdShadowCheck:
      // Flipped rather than read from the box, so it stays right only while each command stands
      // for one change of the check mark that OpenDialog set from this field.
      Settings.WantShadow = !Settings.WantShadow;
      break;
    case IdMixList:
      TakeSelection(dialog, IdMixList, &Settings.MixBFly);
      dialog.Enable(IdSpeciesList, Settings.MixBFly == 1);
      break;
    case IdBackdropList:
      TakeSelection(dialog, IdBackdropList, &Settings.BGType);
      dialog.Enable(IdFolderButton, Settings.BGType == 2);
      break;
    case IdFolderButton:
      ChooseFolder(dialog);
      break;
    default:
      break;
  }
  return true;
}

intptr_t Scroll(DialogControls& dialog, uintptr_t request, int scrollBar) {
  int32_t* value = nullptr;
  int32_t minimum = 0, maximum = 0;
  switch (scrollBar) {
    case IdCountScroll:
      value = &Settings.MaxBFly;
      minimum = LeastButterflies;
      maximum = MostButterflies;
      break;
    case IdSizeScroll:
      value = &Settings.BFlySize;
      minimum = LeastSize;
      maximum = MostSize;
      break;
    case IdSpeedScroll:
      value = &Settings.FlySpeed;
      minimum = LeastSpeed;
      maximum = MostSpeed;
      break;
    default:
      return false;
  }
  // True for the track and end requests, which change nothing, and false once a position has been
  // applied. The cast keeps the low 32 bits, which hold both code and thumb position.
  return UpdateScrollSetting(*value, minimum, maximum, static_cast<uint32_t>(request), scrollBar,
                             dialog) == 1;
}

}  // namespace

int UpdateScrollSetting(int32_t& value, int32_t minimum, int32_t maximum, uint32_t request,
                        int scrollBar, DialogControls& dialog) {
  // Worked in 64 bits: a stored value far outside the range must not wrap.
  int64_t next = value;
  switch (request & 0xFFFF) {
    case ScrollLineLeft:
      next -= 1;
      break;
    case ScrollLineRight:
      next += 1;
      break;
    case ScrollPageLeft:
      next -= 10;
      break;
    case ScrollPageRight:
      next += 10;
      break;
    case ScrollThumbPosition:
      // The thumb arrives as an unsigned 16-bit number: a high half of 0x0028 gives 40, and a
      // negative position cannot be expressed.
      next = (request >> 16) & 0xFFFF;
      break;
    case ScrollThumbTrack:
    case ScrollEnd:
      return 1;
    case ScrollLeft:
      next = minimum;
      break;
    case ScrollRight:
      next = maximum;
      break;
    default:
      break;
  }
  // In a range of, say, 5 to 100, a page left from 12 gives 2 and ends at 5. An unknown code is
  // clamped too, so it can still pull an outlying value into range.
  if (next <= minimum) next = minimum;
  if (next >= maximum) next = maximum;
  value = static_cast<int32_t>(next);
  dialog.SetScrollPos(scrollBar, value, true);
  return 0;
}

intptr_t SettingsDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
  switch (message) {
    case DialogInitMessage:
      OpenDialog(dialog);
      return true;
    case DialogHScrollMessage:
      return Scroll(dialog, wParam, static_cast<int>(lParam));
    case DialogCommandMessage:
      return Command(dialog, static_cast<int>(Low16(wParam)));
    default:
      return false;
  }
}
