#include "hosts/win32/saver_module.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

const char ModuleFile[] = "gossamire.dll";
const char MessageCaption[] = "Gossamire";

// folder + name into path (MAX_PATH bytes); false when it does not fit.
bool Join(char* path, const char* folder, const char* name) {
  const int written = std::snprintf(path, MAX_PATH, "%s\\%s", folder, name);
  return written > 0 && written < MAX_PATH;
}

HMODULE LoadFrom(const char* folder) {
  char path[MAX_PATH];
  if (!Join(path, folder, ModuleFile)) return nullptr;
  // The module's own folder is searched for the DLLs it needs.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadBesideSaver() {
  char folder[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  char* slash = std::strrchr(folder, '\\');
  if (!slash) return nullptr;
  *slash = '\0';
  return LoadFrom(folder);
}

// The installers of both architectures put the module where the settings'
// default data folder is: the system's own Program Files. A 32-bit program
// on 64-bit Windows is given "Program Files (x86)" as its Program Files;
// ProgramW6432 names the system's own there.
HMODULE LoadFromProgramFolder() {
  char programFiles[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("ProgramW6432", programFiles, MAX_PATH);
  if ((length == 0 || length >= MAX_PATH) &&
      FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles))) {
    return nullptr;
  }
  char folder[MAX_PATH];
  if (!Join(folder, programFiles, "Marrowfen\\Gossamire")) return nullptr;
  return LoadFrom(folder);
}

void ShowLoadFailure(const char* what) {
  char text[256];
  std::snprintf(text, sizeof text, "The screensaver cannot run: %s", what);
  MessageBoxA(nullptr, text, MessageCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

bool LoadSaverModule(SaverModule& module) {
  module = SaverModule{};
  module.Library = LoadBesideSaver();
  if (!module.Library) module.Library = LoadFromProgramFolder();
  if (!module.Library) module.Library = LoadLibraryA(ModuleFile);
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
