// Loading the module library and resolving its thirteen exports.
#ifndef GOSSAMIRE_HOSTS_MODULE_API_H
#define GOSSAMIRE_HOSTS_MODULE_API_H

#include <string>

#include "module/gossamire.h"

struct ModuleApi {
  void* Library = nullptr;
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

// libgossamire.so in the folder of the running executable (/proc/self/exe).
std::string DefaultModulePath();

// Loads the library at path and resolves all thirteen exports. On failure
// writes a one-line reason (naming every missing export) into error, unloads
// the library and returns false.
bool LoadModuleApi(const std::string& path, ModuleApi* api, std::string* error);

// One line: name, version, type, flags and registry name.
std::string DescribeModule(const ModuleApi& api);

#endif
