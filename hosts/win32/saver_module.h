// gossamire.dll loaded and its thirteen exports found by name.
#ifndef GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H
#define GOSSAMIRE_HOSTS_WIN32_SAVER_MODULE_H

#include "module/gossamire.h"
#include "platform/win32/windows_lean.h"

struct SaverModule {
  HMODULE Library = nullptr;
  decltype(&::SetEngineInfo) SetEngineInfo = nullptr;
  decltype(&::SetModuleFont) SetModuleFont = nullptr;
  decltype(&::SetupStuff) SetupStuff = nullptr;
  decltype(&::UpdateStuff) UpdateStuff = nullptr;
  decltype(&::DrawStuff) DrawStuff = nullptr;
  decltype(&::EndStuff) EndStuff = nullptr;
  decltype(&::DisplayDialog) DisplayDialog = nullptr;
  decltype(&::GetModuleName) GetModuleName = nullptr;
  decltype(&::GetRegistryPath) GetRegistryPath = nullptr;
  decltype(&::GetModuleVersion) GetModuleVersion = nullptr;
  decltype(&::GetModuleType) GetModuleType = nullptr;
  decltype(&::GetModuleFlags) GetModuleFlags = nullptr;
  decltype(&::HandleInteractiveStuff) HandleInteractiveStuff = nullptr;
};

// Loads the module from the saver's own folder, else from the installed
// program folder (Program Files\Marrowfen\Gossamire), else wherever the
// system's search finds it. On failure shows why and returns false.
bool LoadSaverModule(SaverModule& module);

void UnloadSaverModule(SaverModule& module);

#endif
