#include "platform/posix/system/linked_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one name.
constexpr int MostLinks = 40;

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool FollowLinks(const std::string& path, std::string* file) {
  *file = path;
  for (int links = 0; links <= MostLinks; ++links) {
    struct stat info;
    if (lstat(file->c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t length = readlink(file->c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return false;
    const std::string named(target, static_cast<size_t>(length));
    // A relative target is relative to the link's own folder.
    *file = named[0] == '/' ? named : FolderOfPath(*file) + "/" + named;
  }
  return false;
}
