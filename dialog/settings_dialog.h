// The settings dialog's logic (template 2003): a dialog procedure driven by
// the dialog manager's messages, working on the Settings record through the
// controls of a DialogControls backend.
#ifndef GOSSAMIRE_DIALOG_SETTINGS_DIALOG_H
#define GOSSAMIRE_DIALOG_SETTINGS_DIALOG_H

#include <cstdint>

#include "platform/dialog_controls.h"
#include "resources/web_address.h"

// The program's web page: the web button's caption, and what it and the
// picture open.
constexpr const char GossamireWebAddress[] = GOSSAMIRE_WEB_ADDRESS;

constexpr const char DialogCaption[] = "3D Gossamire Settings";

// The entries of the two fixed lists, in index order.
extern const char* const MixListEntries[2];
extern const char* const BackdropListEntries[3];

// Handles the opening (DialogInitMessage), scroll (DialogHScrollMessage:
// lParam is the id of the scroll bar that sent it) and command
// (DialogCommandMessage: the control id in the low 16 bits of wParam)
// messages; returns false for every other message, which the backend then
// handles its own way (Escape and the close box arrive as the Cancel command).
intptr_t SettingsDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);

// Applies one scroll request (code in the low 16 bits, thumb position in the
// high 16 bits) to value, keeps it within minimum..maximum, moves the scroll
// bar's thumb there and returns 0; returns 1 at once for the thumb-track and
// end-scroll requests, which change nothing.
int UpdateScrollSetting(int32_t& value, int32_t minimum, int32_t maximum, uint32_t request,
                        int scrollBar, DialogControls& dialog);

#endif
