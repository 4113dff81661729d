// Runs the Win32 module's settings dialog under Wine: stores known settings
// in the registry, calls DisplayDialog on gossamire.dll with the module's own
// instance (whose resources hold dialog 2003) and, once the dialog has been
// closed, prints the stored values for the script to check.
//   dialog_probe.exe [DATA_FOLDER]
// With a data folder (ending with a backslash) it becomes "BFly Path", the
// stored species is one that is not there, and the probe first prints the
// folder's species files in the order the file search gives them
// ("species N NAME") and, once the dialog is open, gives the focus to the
// speed bar. Once the dialog is open the probe prints where each scroll bar
// is on the screen, for the script's mouse:
//   bar ID LEFT TOP RIGHT BOTTOM ARROW THUMB_LEFT THUMB_RIGHT
// (screen pixels; the arrow's width; the thumb from the bar's left edge).
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "module_dialog.h"

namespace {

const char Key[] = "Software\\Marrowfen\\Gossamire";

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetString(HKEY key, const char* name, const char* text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(lstrlenA(text)));
}

void PrintString(HKEY key, const char* name) {
  char text[261] = {};
  DWORD size = 260;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
      ERROR_SUCCESS) {
    text[size] = '\0';
    std::printf("%s=%s\n", name, text);
  } else {
    std::printf("%s=missing\n", name);
  }
}

void PrintSpecies(const char* folder) {
  char pattern[MAX_PATH];
  wsprintfA(pattern, "%s*.bfly", folder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  int index = 0;
  do {
    std::printf("species %d %s\n", index++, found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Scroll bars answer for their geometry on the dialog's own thread only, so
// the report is made there: a thread timer's message, seen by a message hook
// inside the dialog's modal loop, once the dialog has been open a moment.
// The scroll bars are no tab stops, and a scroll bar takes the focus from a
// click only when it is one, so no key can reach them: with a data folder
// the probe then gives the focus to the speed bar (1014), for the script's
// keys to drive it.
bool reported = false;
bool focusSpeedBar = false;
int ticks = 0;

void ReportScrollBars() {
  HWND dialog = FindWindowA(nullptr, "3D Gossamire Settings");
  if (!dialog || ++ticks < 3) return;
  reported = true;
  for (int id : {1005, 1006, 1014}) {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(GetDlgItem(dialog, id), OBJID_CLIENT, &info)) continue;
    std::printf("bar %d %ld %ld %ld %ld %d %d %d\n", id, info.rcScrollBar.left,
                info.rcScrollBar.top, info.rcScrollBar.right, info.rcScrollBar.bottom,
                info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom);
  }
  if (focusSpeedBar) SetFocus(GetDlgItem(dialog, 1014));
  std::fflush(stdout);
}

LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && !reported && message->message == WM_TIMER && !message->hwnd) {
    ReportScrollBars();
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PrintDword(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
      ERROR_SUCCESS) {
    std::printf("%s=%ld\n", name, static_cast<long>(value));
  } else {
    std::printf("%s=missing\n", name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* dataFolder = argc > 1 ? argv[1] : nullptr;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::printf("cannot write the settings key\n");
    return 1;
  }
  SetDword(key, "MaxBFly", 20);
  SetDword(key, "WantShadow", 1);
  SetDword(key, "MixBFly", 0);
  SetDword(key, "BFlySize", 50);
  SetDword(key, "FlySpeed", 75);
  SetDword(key, "BGType", 1);
  if (dataFolder) {
    SetString(key, "BFly Path", dataFolder);
    SetString(key, "Selected BFly", "not-in-the-folder.bfly");
  }
  RegCloseKey(key);
  if (dataFolder) PrintSpecies(dataFolder);
  focusSpeedBar = dataFolder != nullptr;
  std::fflush(stdout);

  int shown = 0;
  if (!RunModuleDialog(200, WatchMessages, &shown)) return 1;
  std::printf("DisplayDialog=%d\n", shown);

  if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    std::printf("cannot read the settings key\n");
    return 1;
  }
  for (const char* name : {"MaxBFly", "BFlySize", "FlySpeed", "WantShadow", "MixBFly", "BGType"}) {
    PrintDword(key, name);
  }
  PrintString(key, "Selected BFly");
  RegCloseKey(key);
  return 0;
}
