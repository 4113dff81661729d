// The settings dialog as the platform's backends show it: this folder's
// procedure and template, and the picture built into the module.
#ifndef GOSSAMIRE_DIALOG_DIALOG_PARTS_H
#define GOSSAMIRE_DIALOG_DIALOG_PARTS_H

#include "platform/dialog_controls.h"

SettingsDialogParts MakeSettingsDialogParts();

#endif
