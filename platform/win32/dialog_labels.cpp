#include "platform/win32/dialog_labels.h"

#include <algorithm>
#include <vector>

namespace {

struct Control {
  HWND Window;
  RECT Box;  // in the dialog's client coordinates
};

BOOL CALLBACK Collect(HWND control, LPARAM list) {
  Control c = {control, {}};
  GetWindowRect(control, &c.Box);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&c.Box), 2);
  reinterpret_cast<std::vector<Control>*>(list)->push_back(c);
  return TRUE;
}

// Dialog units round to whole pixels, so boxes that meet in the template may
// share a pixel: that is no overlap.
bool SpansOverlap(LONG a0, LONG a1, LONG b0, LONG b1) { return a0 + 1 < b1 && b0 + 1 < a1; }

// Left-aligned text labels; a label that draws no wrapped text (no word wrap)
// can only be widened.
bool IsLeftLabel(HWND control, bool* wraps) {
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  if (lstrcmpiA(name, "Static") != 0) return false;
  const LONG type = GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK;
  *wraps = type == SS_LEFT;
  return type == SS_LEFT || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE;
}

// The text's extent as the label draws it: on one line, or wrapped at width.
SIZE TextExtent(HWND label, HDC dc, const char* text, LONG width, bool wrap) {
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
  if (GetWindowLongA(label, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
  RECT extent = {0, 0, wrap ? width : 0, 0};
  DrawTextA(dc, text, -1, &extent, flags);
  return {extent.right, extent.bottom};
}

struct Limits {
  RECT Free;  // the dialog's area inside its margin
  LONG Gap;   // kept between a widened label and its neighbour
};

// How far right the label may reach without meeting a control beside it.
LONG RightLimit(const std::vector<Control>& controls, const Control& label, const Limits& limits) {
  LONG limit = limits.Free.right;
  for (const Control& other : controls) {
    if (other.Window == label.Window || other.Box.left <= label.Box.left) continue;
    if (!SpansOverlap(label.Box.top, label.Box.bottom, other.Box.top, other.Box.bottom)) continue;
    limit = std::min(limit, other.Box.left - limits.Gap);
  }
  return std::max(limit, label.Box.right);
}

// The free rows above and below the label's columns left to right.
void VerticalLimits(const std::vector<Control>& controls, const Control& label, LONG right,
                    const Limits& limits, LONG* top, LONG* bottom) {
  *top = limits.Free.top;
  *bottom = limits.Free.bottom;
  for (const Control& other : controls) {
    if (other.Window == label.Window) continue;
    if (!SpansOverlap(label.Box.left, right, other.Box.left, other.Box.right)) continue;
    if (other.Box.top + 1 >= label.Box.bottom) *bottom = std::min(*bottom, other.Box.top);
    if (other.Box.bottom - 1 <= label.Box.top) *top = std::max(*top, other.Box.bottom);
  }
  *top = std::min(*top, label.Box.top);
  *bottom = std::max(*bottom, label.Box.bottom);
}

// The label's new box, or its own when its text fits.
RECT FittedBox(const std::vector<Control>& controls, const Control& label, HDC dc,
               const Limits& limits) {
  RECT box = label.Box;
  bool wraps = false;
  char text[512];
  if (!IsLeftLabel(label.Window, &wraps) || GetWindowTextA(label.Window, text, sizeof text) == 0) {
    return box;
  }
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  const SIZE line = TextExtent(label.Window, dc, text, 0, false);
  const SIZE wrapped = TextExtent(label.Window, dc, text, width, wraps);
  if (wrapped.cx <= width && wrapped.cy <= height) return box;
  // Wider, up to the whole line.
  box.right = std::min(box.left + line.cx, RightLimit(controls, label, limits));
  if (box.right - box.left >= line.cx || !wraps) return box;
  // Still too narrow: more lines, downwards where there is room, else upwards.
  const LONG needed = TextExtent(label.Window, dc, text, box.right - box.left, true).cy;
  if (needed <= height) return box;
  LONG top = 0, bottom = 0;
  VerticalLimits(controls, label, box.right, limits, &top, &bottom);
  box.bottom = std::min(box.top + needed, bottom);
  box.top = std::max(box.bottom - needed, top);
  return box;
}

}  // namespace

void FitDialogLabels(HWND dialog) {
  std::vector<Control> controls;
  EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(&controls));
  Limits limits = {{0, 0, 7, 2}, 0};
  MapDialogRect(dialog, &limits.Free);  // the usual 7-unit margin, a 2-unit gap
  const LONG margin = limits.Free.right;
  limits.Gap = limits.Free.bottom;
  GetClientRect(dialog, &limits.Free);
  InflateRect(&limits.Free, -margin, -margin);
  HDC dc = GetDC(dialog);
  for (Control& label : controls) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(label.Window, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    const RECT box = FittedBox(controls, label, dc, limits);
    SelectObject(dc, old);
    if (EqualRect(&box, &label.Box)) continue;
    label.Box = box;  // the labels after it see where it now is
    SetWindowPos(label.Window, nullptr, box.left, box.top, box.right - box.left,
                 box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReleaseDC(dialog, dc);
}
