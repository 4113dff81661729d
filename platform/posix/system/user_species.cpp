// The user's species folder: made on first use, then topped up with links to
// the shipped species on every look-up, so upgrades reach the user.
#include "platform/posix/system/user_species.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system/user_folders.h"

namespace {

bool IsOwnFolder(const std::string& folder) {
  struct stat info;
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string DataHomeFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  if (data && *data == '/') return data;
  return HomeFolder() + "/.local/share";
}

bool MakeOwnFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return false;
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
  std::string last = folder;
  while (last.size() > 1 && last.back() == '/') last.pop_back();
  return IsOwnFolder(last);
}

bool LinkShippedSpecies(const std::string& shipped, const std::string& user) {
  DIR* dir = opendir(shipped.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::string target = shipped + name;
    const std::string link = user + name;
    if (!IsRegularFile(target) || Exists(link)) continue;
    // A link that fails (another instance made it first, a full disk)
    // only leaves that species out of the user's folder.
    (void)symlink(target.c_str(), link.c_str());
  }
  closedir(dir);
  return true;
}

std::string UserSpeciesFolder(const std::string& shipped) {
  // The links name the shipped folder without the "../" steps it is found by.
  char* resolved = realpath(shipped.c_str(), nullptr);
  if (!resolved) return "";
  const std::string target = std::string(resolved) + "/";
  free(resolved);
  const std::string folder = DataHomeFolder() + "/gossamire/BFlyData/";
  if (!MakeOwnFolder(folder) || !LinkShippedSpecies(target, folder)) return "";
  return folder;
}
