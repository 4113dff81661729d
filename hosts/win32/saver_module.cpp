#include "hosts/win32/saver_module.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace {

const wchar_t ModuleFile[] = L"gossamire.dll";
const char MessageCaption[] = "Gossamire";

// LOAD_LIBRARY_SEARCH_* come with KB2533623 (built into Windows 8); older
// systems take none of them, and their headers may lack the values.
constexpr DWORD SearchDllLoadDir = 0x00000100;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD SearchSystem32 = 0x00000800;    // LOAD_LIBRARY_SEARCH_SYSTEM32

bool SearchFlagsWork = false;

// folder + name into path (MAX_PATH characters); false when it does not fit.
bool Join(wchar_t* path, const wchar_t* folder, const wchar_t* name) {
  const int written = std::swprintf(path, MAX_PATH, L"%ls\\%ls", folder, name);
  return written > 0 && written < MAX_PATH;
}

// Loads the module by its full path; the DLLs it needs come from its own
// folder and System32, never from the current directory or PATH.
HMODULE LoadFrom(const wchar_t* folder) {
  wchar_t path[MAX_PATH];
  if (!Join(path, folder, ModuleFile)) return nullptr;
  if (SearchFlagsWork) return LoadLibraryExW(path, nullptr, SearchDllLoadDir | SearchSystem32);
  // Without those flags: the module's folder first, then the system's.
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadBesideSaver() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  wchar_t* slash = std::wcsrchr(folder, L'\\');
  if (!slash) return nullptr;
  *slash = L'\0';
  return LoadFrom(folder);
}

// The system's own Program Files into folder[MAX_PATH]. A 32-bit program on
// 64-bit Windows is given "Program Files (x86)" by the known folders, which
// do not name the system's own to it; the machine's setting in the 64-bit
// registry view does. No environment variable is trusted for this.
bool SystemProgramFiles(wchar_t* folder) {
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
      return false;
    }
    DWORD type = 0;
    DWORD size = (MAX_PATH - 1) * sizeof(wchar_t);
    const LONG result = RegQueryValueExW(key, L"ProgramW6432Dir", nullptr, &type,
                                         reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    folder[size / sizeof(wchar_t)] = L'\0';
    return folder[0] != L'\0';
  }
  wchar_t* known = nullptr;
  const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &known)) &&
                     std::wcslen(known) < MAX_PATH;
  if (found) std::wcscpy(folder, known);
  CoTaskMemFree(known);
  return found;
}

// The installers of both architectures put the module where the settings'
// default data folder is: the system's own Program Files.
HMODULE LoadFromProgramFolder() {
  wchar_t programFiles[MAX_PATH];
  if (!SystemProgramFiles(programFiles)) return nullptr;
  wchar_t folder[MAX_PATH];
  if (!Join(folder, programFiles, L"Marrowfen\\Gossamire")) return nullptr;
  return LoadFrom(folder);
}

void ShowLoadFailure(const char* what) {
  char text[256];
  std::snprintf(text, sizeof text, "The screensaver cannot run: %s", what);
  MessageBoxA(nullptr, text, MessageCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

void RestrictDllSearch() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set = kernel ? reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
                                GetProcAddress(kernel, "SetDefaultDllDirectories")))
                          : nullptr;
  if (set && set(SearchSystem32)) SearchFlagsWork = true;
  // Where it is missing, at least the current directory leaves the search.
  if (!SearchFlagsWork) SetDllDirectoryW(L"");
}

bool LoadSaverModule(SaverModule& module) {
  module = SaverModule{};
  RestrictDllSearch();
  module.Library = LoadBesideSaver();
  if (!module.Library) module.Library = LoadFromProgramFolder();
  if (!module.Library) {
    ShowLoadFailure("gossamire.dll was not found or does not load.");
    return false;
  }
  HMODULE library = module.Library;
  const bool all = FindModuleExports(&module, [library](const char* name, auto* slot) {
    *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(
        reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *slot != nullptr;
  });
  if (!all) {
    ShowLoadFailure("gossamire.dll lacks some of its entry points.");
    UnloadSaverModule(module);
    return false;
  }
  return true;
}

void UnloadSaverModule(SaverModule& module) {
  if (module.Library) FreeLibrary(module.Library);
  module = SaverModule{};
}
