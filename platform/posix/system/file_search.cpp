// File search over a folder: the matching names are read at once and sorted,
// so that every listing of an unchanged folder gives the same order.
#include "platform/platform.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/system/wildcard.h"

struct PlatformFileSearch {
  std::vector<std::string> Names;
  size_t Next = 0;
};

namespace {

constexpr size_t PathLimit = 260;  // bytes, with the terminating zero

bool TakeNext(PlatformFileSearch* search, char* name) {
  if (search->Next >= search->Names.size()) return false;
  const std::string& entry = search->Names[search->Next++];
  std::memcpy(name, entry.c_str(), entry.size() + 1);
  return true;
}

}  // namespace

PlatformFileSearch* PlatformFindFirstFile(const char* folder, const char* pattern, char* name) {
  const size_t folderLength = std::strlen(folder);
  if (folderLength + std::strlen(pattern) >= PathLimit) return nullptr;
  DIR* dir = opendir(folderLength ? folder : ".");
  if (!dir) return nullptr;
  auto* search = new PlatformFileSearch;
  while (const dirent* entry = readdir(dir)) {
    if (folderLength + std::strlen(entry->d_name) >= PathLimit) continue;
    if (WildcardMatch(pattern, entry->d_name)) search->Names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(search->Names.begin(), search->Names.end());
  if (!TakeNext(search, name)) {
    delete search;
    return nullptr;
  }
  return search;
}

bool PlatformFindNextFile(PlatformFileSearch* search, char* name) {
  return search && TakeNext(search, name);
}

void PlatformFindClose(PlatformFileSearch* search) { delete search; }
