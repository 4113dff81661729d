// Dialog template 2003 as data: every control in template order with its
// text, position and size in dialog units. The GTK dialog is laid out from
// it; the Win32 resource script spells out the same table.
#ifndef GOSSAMIRE_DIALOG_DIALOG_TEMPLATE_H
#define GOSSAMIRE_DIALOG_DIALOG_TEMPLATE_H

#include <cstddef>

enum class DialogControlKind {
  DefaultButton,
  Button,
  CheckBox,
  ScrollBar,  // horizontal
  Text,       // a static label
  Picture,    // bitmap 107, sunken, reports clicks
  DropDown,   // unsorted drop-down list
};

struct DialogTemplateControl {
  int Id;  // -1 for a label
  DialogControlKind Kind;
  const char* Text;  // null where the control has none
  int X, Y, Width, Height;
  bool TabStop;
};

constexpr int DialogTemplateWidth = 383;
constexpr int DialogTemplateHeight = 282;

extern const DialogTemplateControl DialogTemplate[];
extern const size_t DialogTemplateCount;

#endif
