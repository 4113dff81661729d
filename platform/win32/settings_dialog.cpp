// The settings dialog on Windows: dialog resource 2003 run by the dialog
// manager, its messages handed to the procedure of the parts it is given, its
// controls reached through the dialog's own calls, the shell for the folder
// browser and for opening the readme and the web page.
#include "platform/platform.h"

#include "platform/win32/dialog_labels.h"
#include "platform/win32/windows_lean.h"
// After <windows.h>:
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/dialog_controls.h"

namespace {

constexpr char ReadmeFile[] = "c:\\program files\\marrowfen\\gossamire\\readme.htm";

void ShellOpen(const char* file) {
  // A failure leaves the dialog as it was.
  ShellExecuteA(nullptr, "open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

class Win32Dialog : public DialogControls {
 public:
  explicit Win32Dialog(const SettingsDialogParts& parts) : Parts(parts) {}

  const SettingsDialogParts& Parts;
  HWND Window = nullptr;

  void SetScrollRange(int id, int minimum, int maximum, bool redraw) override {
    ::SetScrollRange(Item(id), SB_CTL, minimum, maximum, redraw);
  }
  void SetScrollPos(int id, int position, bool redraw) override {
    ::SetScrollPos(Item(id), SB_CTL, position, redraw);
  }
  void SetCheck(int id, bool checked) override {
    CheckDlgButton(Window, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  void AddListEntry(int id, const char* text) override {
    SendDlgItemMessageA(Window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  void SetListSelection(int id, int index) override {
    SendDlgItemMessageA(Window, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  int ListSelection(int id) override {
    return static_cast<int>(SendDlgItemMessageA(Window, id, CB_GETCURSEL, 0, 0));
  }
  void SetText(int id, const char* text) override { SetDlgItemTextA(Window, id, text); }
  void Enable(int id, bool enabled) override { EnableWindow(Item(id), enabled); }
  void EndDialog(intptr_t result) override { ::EndDialog(Window, result); }
  void OpenHelp() override { ShellOpen(ReadmeFile); }
  void OpenWebPage() override { ShellOpen(Parts.WebAddress); }

  bool BrowseForFolder(char* path) override {
    // The folder browser asks for COM on this thread; a host that has it
    // already keeps its own.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool chosen = Browse(path);
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
  }

 private:
  HWND Item(int id) const { return GetDlgItem(Window, id); }

  static bool Browse(char* path) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return false;
    BROWSEINFOA request = {};
    request.ulFlags = BIF_RETURNONLYFSDIRS;
    bool chosen = false;
    LPITEMIDLIST item = SHBrowseForFolderA(&request);
    if (item) {
      char folder[MAX_PATH] = {};
      if (SHGetPathFromIDListA(item, folder)) {
        lstrcpynA(path, folder, static_cast<int>(DialogPathSize));
        chosen = true;
      }
      allocator->Free(item);
    }
    allocator->Release();
    return chosen;
  }
};

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Dialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<Win32Dialog*>(lParam);
    dialog->Window = window;
    SetWindowLongPtrA(window, DWLP_USER, lParam);
  } else {
    dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  if (!dialog) return FALSE;
  // The logic names a scroll bar by its control id rather than its window.
  if (message == WM_HSCROLL) {
    lParam = lParam ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
  }
  const INT_PTR result = dialog->Parts.Procedure(*dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) FitDialogLabels(window);
  return result;
}

// This module's own instance, which holds the template when the host passes none.
HINSTANCE OwnInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&DialogProc), &module);
  return module;
}

}  // namespace

void PlatformRunSettingsDialog(uintptr_t parent, uintptr_t instance,
                               const SettingsDialogParts& parts) {
  if (!parts.Procedure) return;
  HINSTANCE resources = instance ? reinterpret_cast<HINSTANCE>(instance) : OwnInstance();
  Win32Dialog dialog(parts);
  DialogBoxParamA(resources, MAKEINTRESOURCEA(SettingsDialogTemplate),
                  reinterpret_cast<HWND>(parent), DialogProc, reinterpret_cast<LPARAM>(&dialog));
}
