// Loading the module library and resolving its thirteen exports.
#ifndef GOSSAMIRE_HOSTS_COMMON_MODULE_API_H
#define GOSSAMIRE_HOSTS_COMMON_MODULE_API_H

#include <string>

#include "hosts/common/module_exports.h"

struct ModuleApi : ModuleExports {
  void* Library = nullptr;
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
