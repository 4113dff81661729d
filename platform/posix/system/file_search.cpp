// File search over a folder: the matching names are read at once and sorted,
// so that every listing of an unchanged folder gives the same order.
#include "platform/platform.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wildcard.h"

struct PlatformFileSearch {
  // Every listed name, each ending with its zero: one buffer, not one
  // allocation a name, for folders of many thousands.
  std::string Names;
  struct Entry {
    size_t At;
    uint32_t Matched;
  };
  std::vector<Entry> Entries;
  size_t Next = 0;
};

namespace {

constexpr size_t PathLimit = 260;  // bytes, with the terminating zero
constexpr int MaxPatterns = 32;

bool TakeNext(PlatformFileSearch* search, char* name, uint32_t* matched) {
  if (search->Next >= search->Entries.size()) return false;
  const PlatformFileSearch::Entry& entry = search->Entries[search->Next++];
  const char* listed = search->Names.c_str() + entry.At;
  std::memcpy(name, listed, std::strlen(listed) + 1);
  if (matched) *matched = entry.Matched;
  return true;
}

// The patterns the name matches, as bits; those that do not fit with the
// folder were left out of `usable` beforehand.
uint32_t MatchedPatterns(const char* const* patterns, int count, uint32_t usable,
                         const char* name) {
  uint32_t matched = 0;
  for (int i = 0; i < count; ++i) {
    if ((usable >> i & 1) && WildcardMatch(patterns[i], name)) matched |= uint32_t{1} << i;
  }
  return matched;
}

}  // namespace

PlatformFileSearch* PlatformFindFirstFileOf(const char* folder, const char* const* patterns,
                                            int count, char* name, uint32_t* matched) {
  if (count < 1 || count > MaxPatterns) return nullptr;
  const size_t folderLength = std::strlen(folder);
  uint32_t usable = 0;
  for (int i = 0; i < count; ++i) {
    if (folderLength + std::strlen(patterns[i]) < PathLimit) usable |= uint32_t{1} << i;
  }
  if (!usable) return nullptr;
  DIR* dir = opendir(folderLength ? folder : ".");
  if (!dir) return nullptr;
  auto* search = new PlatformFileSearch;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (folderLength + length >= PathLimit) continue;
    const uint32_t bits = MatchedPatterns(patterns, count, usable, entry->d_name);
    if (!bits) continue;
    search->Entries.push_back({search->Names.size(), bits});
    search->Names.append(entry->d_name, length + 1);
  }
  closedir(dir);
  // Byte order: strcmp compares as unsigned char.
  const char* names = search->Names.c_str();
  std::sort(search->Entries.begin(), search->Entries.end(),
            [names](const PlatformFileSearch::Entry& a, const PlatformFileSearch::Entry& b) {
              return std::strcmp(names + a.At, names + b.At) < 0;
            });
  if (!TakeNext(search, name, matched)) {
    delete search;
    return nullptr;
  }
  return search;
}

bool PlatformFindNextFileOf(PlatformFileSearch* search, char* name, uint32_t* matched) {
  return search && TakeNext(search, name, matched);
}

PlatformFileSearch* PlatformFindFirstFile(const char* folder, const char* pattern, char* name) {
  return PlatformFindFirstFileOf(folder, &pattern, 1, name, nullptr);
}

bool PlatformFindNextFile(PlatformFileSearch* search, char* name) {
  return search && TakeNext(search, name, nullptr);
}

void PlatformFindClose(PlatformFileSearch* search) { delete search; }
