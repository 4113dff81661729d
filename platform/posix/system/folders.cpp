// The current directory, the path separator and the default folders: the
// butterfly data shipped beside the module library, and the user's pictures.
#include "platform/platform.h"
#include "platform/posix/system/user_folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t PathLimit = 260;  // bytes, with the terminating zero

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the file that holds this code (libgossamire.so, or a
// program that links the module statically), ending with '/'.
std::string ModuleFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&PlatformDefaultDataFolder), &info) || !info.dli_fname) {
    return "./";
  }
  char* resolved = realpath(info.dli_fname, nullptr);
  std::string path = resolved ? resolved : info.dli_fname;
  free(resolved);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// XDG_PICTURES_DIR from the user-dirs file: "$HOME/..." or an absolute path
// in double quotes. Empty when the file or the entry is missing.
std::string PicturesFromUserDirs(const std::string& home) {
  const std::string file = ConfigFolder() + "/user-dirs.dirs";
  FILE* in = fopen(file.c_str(), "r");
  if (!in) return "";
  std::string found;
  char line[1024];
  const char key[] = "XDG_PICTURES_DIR=\"";
  while (fgets(line, sizeof line, in)) {
    const char* text = line;
    while (*text == ' ' || *text == '\t') ++text;
    if (std::strncmp(text, key, sizeof key - 1) != 0) continue;
    text += sizeof key - 1;
    const char* end = std::strchr(text, '"');
    if (!end) continue;
    std::string value(text, end);
    if (value.compare(0, 5, "$HOME") == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;
  }
  fclose(in);
  return found;
}

// Found while the library loads: the loader may have been given a name
// relative to the current directory of that moment, which the module changes
// later (LoadSettings makes the picture folder current).
const std::string ModuleFolderAtLoad = ModuleFolder();

// Copies a folder into a 260-byte buffer when it fits.
bool Keep(const std::string& folder, char* buffer) {
  if (folder.size() >= PathLimit) return false;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return true;
}

}  // namespace

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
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
  const std::string& module = ModuleFolderAtLoad;
  const std::string installed = module + "../share/gossamire/BFlyData/";
  const std::string buildTree = module + "BFlyData/";
  if (IsFolder(installed) && Keep(installed, folder)) return folder;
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
  const std::string installed = ModuleFolderAtLoad + "../share/gossamire/" + name + "/";
  if (IsFolder(installed)) return installed;
  return ModuleFolderAtLoad + name + "/";
}
