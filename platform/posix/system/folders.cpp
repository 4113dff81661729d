// The current directory, the path separator and the default folders: the
// butterfly data shipped beside the module library, and the user's pictures.
#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/system/user_folders.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/system/bounded_file.h"
#include "platform/posix/system/user_dirs.h"
#include "platform/posix/system/user_species.h"

namespace {

constexpr size_t PathLimit = 260;  // bytes, with the terminating zero

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// True when the code at address belongs to the program itself rather than
// to a library it loaded.
bool InMainProgram(void* address) {
  Dl_info info;
  link_map* holder = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP)) return false;
  void* self = dlopen(nullptr, RTLD_LAZY);
  link_map* program = nullptr;
  const bool known = self && dlinfo(self, RTLD_DI_LINKMAP, &program) == 0;
  if (self) dlclose(self);
  return known && holder == program;
}

// The folder of the file that holds this code (libgossamire.so, or a
// program that links the module statically), ending with '/'; for a copy of
// the module loaded from memory, the folder its host names. A program's own
// name from dladdr is the one it was started by ("bfly", found on PATH), so
// for a program the kernel's link names the file.
std::string ModuleFolder() {
  const char* given = getenv(GOSSAMIRE_MODULE_FOLDER_VARIABLE);
  if (given && *given == '/') return WithSeparator(given);
  void* here = reinterpret_cast<void*>(&PlatformDefaultDataFolder);
  Dl_info info;
  if (!dladdr(here, &info) || !info.dli_fname) return "./";
  char* resolved = realpath(InMainProgram(here) ? "/proc/self/exe" : info.dli_fname, nullptr);
  std::string path = resolved ? resolved : info.dli_fname;
  free(resolved);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The user-dirs file is a few lines; a far larger one is no such file.
constexpr size_t UserDirsLimit = 1024 * 1024;

// XDG_PICTURES_DIR from the user-dirs file, its last valid line. Empty when
// the file or the entry is missing, or the file is no small regular file.
std::string PicturesFromUserDirs(const std::string& home) {
  std::string text;
  if (ReadBoundedText(ConfigFolder() + "/user-dirs.dirs", UserDirsLimit, &text) != FileRead::Read) {
    return "";
  }
  return PicturesFromUserDirsText(text, home);
}

// A relative value as it was taken at its first use, for as long as the
// variable keeps that value.
struct RememberedPath {
  std::string Name;
  std::string Value;
  std::string Absolute;
};

std::string AgainstWorkingFolder(const std::string& value) {
  char folder[PATH_MAX];
  if (!getcwd(folder, sizeof folder)) return value;
  return std::string(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + value;
}

// Found while the library loads: the loader may have been given a name
// relative to the current directory of that moment, which the module changes
// later (LoadSettings makes the picture folder current).
const std::string ModuleFolderAtLoad = ModuleFolder();

// Where the shipped data sits once installed, from the folder of the code
// that asks: the module in its private folder under lib/, or a program in
// bin/ (the host names species as the module will find them).
const char* const InstalledData[] = {GOSSAMIRE_MODULE_TO_PREFIX "/share/gossamire/",
                                     "../share/gossamire/"};

// The installed folder of the shipped data called name, or "" when there is
// none (a build tree).
std::string InstalledFolder(const std::string& name) {
  for (const char* data : InstalledData) {
    const std::string folder = ModuleFolderAtLoad + data + name + "/";
    if (IsFolder(folder)) return folder;
  }
  return "";
}

// Copies a folder into a 260-byte buffer when it fits.
bool Keep(const std::string& folder, char* buffer) {
  if (folder.size() >= PathLimit) return false;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return true;
}

}  // namespace

std::string EnvironmentPath(const char* name) {
  static std::vector<RememberedPath> remembered;
  const char* value = getenv(name);
  if (!value || !*value) return "";
  if (*value == '/') return value;
  for (RememberedPath& path : remembered) {
    if (path.Name != name) continue;
    if (path.Value != value) path = {name, value, AgainstWorkingFolder(value)};
    return path.Absolute;
  }
  remembered.push_back({name, value, AgainstWorkingFolder(value)});
  return remembered.back().Absolute;
}

std::string HomeFolder() {
  const std::string home = EnvironmentPath("HOME");
  if (!home.empty()) return home;
  const passwd* user = getpwuid(getuid());
  return (user && user->pw_dir) ? user->pw_dir : "/";
}

std::string ConfigFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return config;
  return HomeFolder() + "/.config";
}

bool PlatformSetCurrentDirectory(const char* folder) { return chdir(folder) == 0; }

bool PlatformGetCurrentDirectory(char* buffer, size_t size) {
  if (size == 0) return false;
  if (getcwd(buffer, size)) return true;
  buffer[0] = '\0';
  return false;
}

char PlatformPathSeparator() { return '/'; }

const char* PlatformDefaultDataFolder() {
  static char folder[PathLimit];
  const std::string installed = InstalledFolder("BFlyData");
  const std::string buildTree = ModuleFolderAtLoad + "BFlyData/";
  // Installed, the user's own folder comes first: species are added there
  // without root, and it links the shipped ones.
  if (!installed.empty()) {
    const std::string own = UserSpeciesFolder(installed);
    if (!own.empty() && Keep(own, folder)) return folder;
  }
  if (!installed.empty() && Keep(installed, folder)) return folder;
  if (Keep(buildTree, folder)) return folder;
  Keep("./BFlyData/", folder);
  return folder;
}

std::string UserPicturesFolder() {
  const std::string home = HomeFolder();
  const std::string fromUserDirs = PicturesFromUserDirs(home);
  if (!fromUserDirs.empty()) return WithSeparator(fromUserDirs);
  return WithSeparator(home) + "Pictures/";
}

std::string ShippedFolder(const std::string& name) {
  const std::string installed = InstalledFolder(name);
  return installed.empty() ? ModuleFolderAtLoad + name + "/" : installed;
}
