// Dialog template 2003 as data: every control in template order with its
// text, position and size in dialog units. The GTK dialog is laid out from
// it; the Win32 resource script spells out the same table.
#ifndef GOSSAMIRE_DIALOG_DIALOG_TEMPLATE_H
#define GOSSAMIRE_DIALOG_DIALOG_TEMPLATE_H

#include <cstddef>

#include "platform/dialog_controls.h"

constexpr int DialogTemplateWidth = 383;
constexpr int DialogTemplateHeight = 282;

extern const DialogTemplateControl DialogTemplate[];
extern const size_t DialogTemplateCount;

#endif
