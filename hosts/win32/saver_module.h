// gossamire.dll loaded and its thirteen exports found by name.
#ifndef GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H
#define GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H

#include "hosts/module_exports.h"
#include "platform/win32/windows_lean.h"

struct SaverModule : ModuleExports {
  HMODULE Library = nullptr;
};

// Loads the module from the saver's own folder, else from the installed
// program folder (Program Files\Marrowfen\Gossamire), else wherever the
// system's search finds it. On failure shows why and returns false.
bool LoadSaverModule(SaverModule& module);

void UnloadSaverModule(SaverModule& module);

#endif
