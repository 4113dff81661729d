// Where Linux keeps pictures: the default folder of the random-picture
// backdrop is the first of these that holds pictures the folder source can
// show (.jpg, .gif, .bmp): the user's pictures folder, the system's
// wallpapers (backgrounds/ in each data folder of XDG_DATA_DIRS, and their
// subfolders), the pictures shipped with the program.
#include "platform/platform.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/system/user_folders.h"

namespace {

constexpr size_t PathLimit = 260;  // bytes, with the terminating zero
// Wallpaper packages put their pictures one or two levels down
// (backgrounds/gnome/, backgrounds/xfce/); a limit also ends symlink loops.
constexpr int MaxDepth = 2;

bool HoldsPictures(const std::string& folder) {
  if (folder.size() >= PathLimit) return false;
  static const char* const patterns[] = {"*.jpg", "*.gif", "*.bmp"};
  char name[PathLimit];
  uint32_t matched = 0;
  PlatformFileSearch* search = PlatformFindFirstFileOf(folder.c_str(), patterns, 3, name, &matched);
  PlatformFindClose(search);
  return search != nullptr;
}

// The folder's subfolders (symlinks followed, hidden ones left out), each
// ending with '/', in byte order.
std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + entry->d_name;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) found.push_back(path + "/");
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

// The folder itself when it holds pictures, else the first of its
// subfolders that does, depth first; empty when none does.
std::string FirstFolderWithPictures(const std::string& folder, int depth) {
  if (HoldsPictures(folder)) return folder;
  if (depth >= MaxDepth) return "";
  for (const std::string& sub : Subfolders(folder)) {
    std::string found = FirstFolderWithPictures(sub, depth + 1);
    if (!found.empty()) return found;
  }
  return "";
}

// backgrounds/ in every folder of XDG_DATA_DIRS (default /usr/local/share
// and /usr/share), in that order.
std::vector<std::string> SystemWallpaperFolders() {
  const char* dirs = getenv("XDG_DATA_DIRS");
  const std::string list = (dirs && *dirs) ? dirs : "/usr/local/share/:/usr/share/";
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    // Relative entries are invalid in XDG_DATA_DIRS and are ignored.
    if (!dir.empty() && dir[0] == '/') {
      if (dir.back() != '/') dir += '/';
      folders.push_back(dir + "backgrounds/");
    }
    start = end + 1;
  }
  return folders;
}

std::string ChoosePictureFolder() {
  const std::string user = UserPicturesFolder();
  if (HoldsPictures(user)) return user;
  for (const std::string& root : SystemWallpaperFolders()) {
    std::string found = FirstFolderWithPictures(root, 0);
    if (!found.empty()) return found;
  }
  const std::string shipped = ShippedFolder("Backdrops");
  if (HoldsPictures(shipped)) return shipped;
  return user;
}

const char* Kept(const std::string& folder, char* buffer) {
  if (folder.size() >= PathLimit) return nullptr;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return buffer;
}

}  // namespace

const char* PlatformDefaultPictureFolder() {
  static char folder[PathLimit];
  if (Kept(ChoosePictureFolder(), folder)) return folder;
  // Too long to store: the user's folder, else the current directory.
  if (Kept(UserPicturesFolder(), folder)) return folder;
  return Kept("./", folder);
}
