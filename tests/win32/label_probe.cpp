// Opens gossamire.dll's settings dialog and checks, with the font that the
// dialog got, that every static label's text fits its box (wrapped as the
// label wraps it, no line cut off) and that no label covers another control
// or leaves the dialog. Then cancels the dialog.
//   label_probe.exe [MANIFEST_FILE]
// With a file whose resource 1 is a manifest (Gossamire.scr), the dialog
// runs in that manifest's activation context: Common Controls 6.
// Prints one line per label and exits 3 when one does not fit.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "module_dialog.h"

namespace {

struct Control {
  HWND Window;
  RECT Box;  // in the dialog's client coordinates
  bool Label;
  char Text[256];
};

int Result = -1;

bool IsTextLabel(HWND control) {
  char name[32] = {};
  GetClassNameA(control, name, sizeof name);
  if (lstrcmpiA(name, "Static") != 0) return false;
  const LONG type = GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP ||
         type == SS_SIMPLE;
}

BOOL CALLBACK Collect(HWND control, LPARAM list) {
  Control c = {};
  c.Window = control;
  GetWindowRect(control, &c.Box);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&c.Box), 2);
  c.Label = IsTextLabel(control);
  GetWindowTextA(control, c.Text, sizeof c.Text);
  reinterpret_cast<std::vector<Control>*>(list)->push_back(c);
  return TRUE;
}

// The extent of the label's text as the static control lays it out at its width.
RECT TextExtent(const Control& c) {
  HDC dc = GetDC(c.Window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c.Window, WM_GETFONT, 0, 0)));
  const LONG style = GetWindowLongA(c.Window, GWL_STYLE);
  UINT flags = DT_CALCRECT | DT_EXPANDTABS;
  if ((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP || (style & SS_TYPEMASK) == SS_SIMPLE) {
    flags |= DT_SINGLELINE;
  } else {
    flags |= DT_WORDBREAK;
  }
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  RECT extent = {0, 0, c.Box.right - c.Box.left, 0};
  DrawTextA(dc, c.Text, -1, &extent, flags);
  SelectObject(dc, old);
  ReleaseDC(c.Window, dc);
  return extent;
}

// Dialog units round to whole pixels, so boxes that meet in the template may
// share a row or column of pixels: that is no overlap.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left + 1 < b.right && b.left + 1 < a.right && a.top + 1 < b.bottom &&
         b.top + 1 < a.bottom;
}

void Check(HWND dialog) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA face = {};
  GetObjectA(font, sizeof face, &face);
  RECT unit = {0, 0, 4, 8};
  MapDialogRect(dialog, &unit);
  std::printf("font \"%s\" height %ld; 4 x 8 dialog units are %ld x %ld pixels\n", face.lfFaceName,
              face.lfHeight, unit.right, unit.bottom);
  RECT client;
  GetClientRect(dialog, &client);
  std::vector<Control> controls;
  EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(&controls));
  int cut = 0, labels = 0;
  for (const Control& c : controls) {
    if (!c.Label) continue;
    ++labels;
    const RECT extent = TextExtent(c);
    const LONG width = c.Box.right - c.Box.left, height = c.Box.bottom - c.Box.top;
    bool fits = extent.right <= width && extent.bottom <= height;
    const char* why = fits ? "fits" : "CUT";
    if (fits && (c.Box.left < 0 || c.Box.top < 0 || c.Box.right > client.right ||
                 c.Box.bottom > client.bottom)) {
      fits = false;
      why = "OUTSIDE THE DIALOG";
    }
    for (const Control& other : controls) {
      if (fits && other.Window != c.Window && Overlap(c.Box, other.Box)) {
        fits = false;
        why = "OVERLAPS ANOTHER CONTROL";
      }
    }
    if (!fits) ++cut;
    std::printf("label \"%s\" at %ld,%ld box %ldx%ld text %ldx%ld %s\n", c.Text, c.Box.left,
                c.Box.top, width, height, extent.right, extent.bottom, why);
  }
  std::printf("%d of %d labels do not fit\n", cut, labels);
  Result = labels > 0 && cut == 0 ? 0 : 3;
}

// The dialog's own thread does the measuring: a thread timer's message, seen
// by a hook inside the dialog's modal loop.
LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && Result < 0 && message->message == WM_TIMER && !message->hwnd) {
    HWND dialog = FindWindowA(nullptr, "3D Gossamire Settings");
    if (dialog) {
      Check(dialog);
      std::fflush(stdout);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  ULONG_PTR cookie = 0;
  if (argc > 1) {
    ACTCTXA request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = argv[1];
    request.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE context = CreateActCtxA(&request);
    if (context == INVALID_HANDLE_VALUE || !ActivateActCtx(context, &cookie)) {
      std::printf("cannot use the manifest of %s\n", argv[1]);
      return 1;
    }
    std::printf("with the manifest of %s\n", argv[1]);
  }
  int shown = 0;
  if (!RunModuleDialog(500, WatchMessages, &shown)) return 1;
  return Result < 0 ? 1 : Result;
}
