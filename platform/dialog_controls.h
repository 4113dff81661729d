// What the settings dialog's logic needs from a dialog: its controls, named
// by their ids, and the shell services behind three of its buttons. Each
// backend (the Win32 dialog manager, GTK, the tests' recorder) implements it,
// so one message-driven procedure drives them all. The dialog's parts (the
// procedure, the template, the picture) come from above in a SettingsDialogParts.
#ifndef GOSSAMIRE_PLATFORM_DIALOG_CONTROLS_H
#define GOSSAMIRE_PLATFORM_DIALOG_CONTROLS_H

#include <cstddef>
#include <cstdint>

// Control ids of dialog template 2003.
enum DialogControlId : int {
  IdOk = 1,
  IdCancel = 2,
  IdHelp = 1001,
  IdWebButton = 1002,
  IdShadowCheck = 1004,
  IdCountScroll = 1005,   // MaxBFly
  IdSizeScroll = 1006,    // BFlySize
  IdPicture = 1007,
  IdMixList = 1008,       // MixBFly
  IdSpeciesList = 1009,   // the one specific species
  IdSpeedScroll = 1014,   // FlySpeed
  IdBackdropList = 1016,  // BGType
  IdFolderButton = 1017,  // BGPath
};

constexpr int SettingsDialogTemplate = 2003;
constexpr int DialogPictureBitmap = 107;

// The dialog messages the procedure handles; the numbers are the dialog
// manager's (WM_INITDIALOG, WM_COMMAND, WM_HSCROLL).
constexpr uint32_t DialogInitMessage = 0x0110;
constexpr uint32_t DialogCommandMessage = 0x0111;
constexpr uint32_t DialogHScrollMessage = 0x0114;

// Scroll requests: the low 16 bits of a scroll message's wParam; for the
// thumb's requests the high 16 bits hold its position.
enum ScrollRequest : uint32_t {
  ScrollLineLeft = 0,
  ScrollLineRight = 1,
  ScrollPageLeft = 2,
  ScrollPageRight = 3,
  ScrollThumbPosition = 4,  // the thumb was let go
  ScrollThumbTrack = 5,     // the thumb is being dragged
  ScrollLeft = 6,           // Home
  ScrollRight = 7,          // End
  ScrollEnd = 8,
};

constexpr size_t DialogPathSize = 260;

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  // Scroll bars.
  virtual void SetScrollRange(int id, int minimum, int maximum, bool redraw) = 0;
  virtual void SetScrollPos(int id, int position, bool redraw) = 0;
  // Check box.
  virtual void SetCheck(int id, bool checked) = 0;
  // Drop-down lists: entries are appended in order; a selection of -1 means none.
  virtual void AddListEntry(int id, const char* text) = 0;
  virtual void SetListSelection(int id, int index) = 0;
  virtual int ListSelection(int id) = 0;
  // Any control.
  virtual void SetText(int id, const char* text) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void EndDialog(intptr_t result) = 0;

  // Shell services. Failures are silent: they leave the dialog as it was.
  virtual void OpenHelp() = 0;
  virtual void OpenWebPage() = 0;
  // Lets the user choose a file-system folder; writes its path (without a
  // trailing separator unless it is a root) into path[DialogPathSize] and
  // returns true, or returns false when cancelled or when it fails.
  virtual bool BrowseForFolder(char* path) = 0;
};

// The procedure that drives a dialog: SettingsDialogProc's signature.
using DialogProcedure = intptr_t (*)(DialogControls& dialog, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

enum class DialogControlKind {
  DefaultButton,
  Button,
  CheckBox,
  ScrollBar,  // horizontal
  Text,       // a static label
  Picture,    // bitmap 107, sunken, reports clicks
  DropDown,   // unsorted drop-down list
};

// One control of a template: its text, position and size in dialog units.
struct DialogTemplateControl {
  int Id;  // -1 for a label
  DialogControlKind Kind;
  const char* Text;  // null where the control has none
  int X, Y, Width, Height;
  bool TabStop;
};

// Everything a backend needs to show the settings dialog. Windows takes the
// layout from template 2003 and the picture from bitmap 107 in the module's
// resources; GTK lays the dialog out from Controls and shows the PNG.
struct SettingsDialogParts {
  DialogProcedure Procedure;
  const char* Caption;
  const DialogTemplateControl* Controls;  // in template order
  size_t ControlCount;
  int Width, Height;  // dialog units
  const unsigned char* PicturePng;  // empty (size 0) when there is none
  size_t PicturePngSize;
  const char* WebAddress;  // what the web button and the picture open
};

#endif
