#include "hosts/common/module_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

std::string DefaultModulePath() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "./libgossamire.so";
  std::string exe(buffer.data(), static_cast<size_t>(length));
  const std::string folder = exe.substr(0, exe.rfind('/') + 1);
  // Beside the host in the build tree; in its private folder under lib/
  // beside bin/ once installed.
  const std::string beside = folder + "libgossamire.so";
  const std::string installed = folder + "../" GOSSAMIRE_MODULE_DIR "/libgossamire.so";
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
  return beside;
}

bool LoadModuleApi(const std::string& path, ModuleApi* api, std::string* error) {
  *api = ModuleApi{};
  // A bare name would make dlopen search the system's library folders; the
  // user names a file, so look for it where they said.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    *error = "cannot load the module " + file + ": " + (reason ? reason : "unknown error");
    return false;
  }
  ModuleApi loaded;
  loaded.Library = library;
  std::vector<std::string> missing;
  FindModuleExports(&loaded, [&](const char* name, auto* slot) {
    void* symbol = dlsym(library, name);
    if (!symbol) missing.push_back(name);
    *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(symbol);
    return symbol != nullptr;
  });
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    *error = "the module " + file + " lacks " + std::to_string(missing.size()) + " of the 13 exports: " + names;
    dlclose(library);
    return false;
  }
  *api = loaded;
  return true;
}

std::string DescribeModule(const ModuleApi& api) {
  // The module copies without a limit; these are far larger than its names.
  std::vector<char> name(4096, '\0');
  std::vector<char> registry(4096, '\0');
  api.GetModuleName(name.data());
  api.GetRegistryPath(registry.data());
  name.back() = registry.back() = '\0';
  char version[64];
  snprintf(version, sizeof version, "%.6g", api.GetModuleVersion());
  // Show 1.0 as "1.0", not "1".
  if (!strpbrk(version, ".eEn")) strncat(version, ".0", sizeof version - strlen(version) - 1);
  char line[512];
  snprintf(line, sizeof line, "module \"%.200s\" version %s type %d flags %d registry \"%.200s\"",
           name.data(), version, api.GetModuleType(), api.GetModuleFlags(),
           registry.data());
  return line;
}
