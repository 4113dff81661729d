// gossamire.dll loaded and its thirteen exports found by name.
#ifndef GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H
#define GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H

#include <windows.h>

#include "hosts/common/module_exports.h"

struct SaverModule : ModuleExports {
  HMODULE Library = nullptr;
};

// Takes the current directory and PATH out of every later DLL search of the
// process: only System32 (and a library's own folder where it is loaded by
// full path) are searched. Called first thing; calling again does no harm.
void RestrictDllSearch();

// Loads the module by its full path from the saver's own folder, else from
// the installed program folder (Marrowfen\Gossamire in the system's own
// Program Files); never through the search path, where a stray gossamire.dll in
// the current directory or on PATH would be taken. On failure shows why and
// returns false.
bool LoadSaverModule(SaverModule& module);

void UnloadSaverModule(SaverModule& module);

#endif
