// The module's thirteen exports as a host holds them, and one walk over them
// by name for whichever loader the host's system has (dlsym, GetProcAddress).
#ifndef GOSSAMIRE_HOSTS_COMMON_MODULE_EXPORTS_H
#define GOSSAMIRE_HOSTS_COMMON_MODULE_EXPORTS_H

#include "module/gossamire.h"

struct ModuleExports {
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

// Calls find(name, &slot) for every export, in the order above; find stores
// what the loader found there (or null) and returns whether it found it.
// Every export is looked up, so a caller can name all that are missing.
template <class Find>
bool FindModuleExports(ModuleExports* exports, Find find) {
  bool all = true;
  all &= find("SetEngineInfo", &exports->SetEngineInfo);
  all &= find("SetModuleFont", &exports->SetModuleFont);
  all &= find("SetupStuff", &exports->SetupStuff);
  all &= find("UpdateStuff", &exports->UpdateStuff);
  all &= find("DrawStuff", &exports->DrawStuff);
  all &= find("EndStuff", &exports->EndStuff);
  all &= find("DisplayDialog", &exports->DisplayDialog);
  all &= find("GetModuleName", &exports->GetModuleName);
  all &= find("GetRegistryPath", &exports->GetRegistryPath);
  all &= find("GetModuleVersion", &exports->GetModuleVersion);
  all &= find("GetModuleType", &exports->GetModuleType);
  all &= find("GetModuleFlags", &exports->GetModuleFlags);
  all &= find("HandleInteractiveStuff", &exports->HandleInteractiveStuff);
  return all;
}

#endif
