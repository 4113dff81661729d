// Static labels whose text the dialog's font does not fit.
#ifndef GOSSAMIRE_PLATFORM_WIN32_DIALOG_LABELS_H
#define GOSSAMIRE_PLATFORM_WIN32_DIALOG_LABELS_H

#include "platform/win32/windows_lean.h"

// A template's label boxes are sized for one font's metrics; in another
// (a substituted face, another DPI) the text wraps out of sight. Each
// left-aligned label that does not fit is widened into the free space to its
// right, and where that is not enough it wraps onto more lines, growing into
// the free space below (or above, when below is taken). No label is moved
// over another control or out of the dialog. Call at WM_INITDIALOG.
void FitDialogLabels(HWND dialog);

#endif
