// File search through FindFirstFileA / FindNextFileA: the system's matching
// and order. A listing for several patterns lists every entry once and
// matches each name as the system would: its long name or its 8.3 short
// name ("photo.jpeg" is PHOTO~1.JPG, so "*.jpg" finds it).
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "platform/wildcard.h"

namespace {

constexpr size_t PathLimit = MAX_PATH;  // 260 bytes, with the terminating zero
constexpr int MaxPatterns = 32;

}  // namespace

struct PlatformFileSearch {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  size_t FolderLength = 0;
  // A listing for several patterns: the patterns that fit with the folder,
  // as bits; 0 for a listing the system matches.
  uint32_t Usable = 0;
  int Count = 0;
  char Patterns[MaxPatterns][PathLimit];
};

namespace {

// Copies the entry's name when folder + name fits the path limit.
bool TakeEntry(const WIN32_FIND_DATAA& entry, size_t folderLength, char* name) {
  const size_t length = std::strlen(entry.cFileName);
  if (folderLength + length >= PathLimit) return false;
  std::memcpy(name, entry.cFileName, length + 1);
  return true;
}

uint32_t MatchedPatterns(const PlatformFileSearch& search, const WIN32_FIND_DATAA& entry) {
  if (!search.Usable) return 1;
  uint32_t matched = 0;
  for (int i = 0; i < search.Count; ++i) {
    if (!(search.Usable >> i & 1)) continue;
    const char* pattern = search.Patterns[i];
    if (WildcardMatch(pattern, entry.cFileName) ||
        (entry.cAlternateFileName[0] && WildcardMatch(pattern, entry.cAlternateFileName))) {
      matched |= uint32_t{1} << i;
    }
  }
  return matched;
}

// Takes the entry when it fits and matches; its patterns go into *matched.
bool Take(const PlatformFileSearch& search, const WIN32_FIND_DATAA& entry, char* name,
          uint32_t* matched) {
  const uint32_t bits = MatchedPatterns(search, entry);
  if (!bits || !TakeEntry(entry, search.FolderLength, name)) return false;
  if (matched) *matched = bits;
  return true;
}

bool StepToFitting(PlatformFileSearch* search, char* name, uint32_t* matched) {
  WIN32_FIND_DATAA entry;
  while (FindNextFileA(search->Handle, &entry)) {
    if (Take(*search, entry, name, matched)) return true;
  }
  return false;
}

// Starts the system's listing of folder + pattern at its first entry that
// fits (and matches, for several patterns).
bool Start(PlatformFileSearch* search, const char* folder, const char* pattern, char* name,
           uint32_t* matched) {
  const size_t folderLength = std::strlen(folder);
  const size_t patternLength = std::strlen(pattern);
  if (folderLength + patternLength >= PathLimit) return false;
  char path[PathLimit];
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, pattern, patternLength + 1);
  WIN32_FIND_DATAA entry;
  search->Handle = FindFirstFileA(path, &entry);
  search->FolderLength = folderLength;
  if (search->Handle == INVALID_HANDLE_VALUE) return false;
  return Take(*search, entry, name, matched) || StepToFitting(search, name, matched);
}

PlatformFileSearch* Started(PlatformFileSearch* search, bool started) {
  if (started) return search;
  PlatformFindClose(search);
  return nullptr;
}

}  // namespace

PlatformFileSearch* PlatformFindFirstFile(const char* folder, const char* pattern, char* name) {
  auto* search = new PlatformFileSearch;
  return Started(search, Start(search, folder, pattern, name, nullptr));
}

PlatformFileSearch* PlatformFindFirstFileOf(const char* folder, const char* const* patterns,
                                            int count, char* name, uint32_t* matched) {
  if (count < 1 || count > MaxPatterns) return nullptr;
  const size_t folderLength = std::strlen(folder);
  auto* search = new PlatformFileSearch;
  search->Count = count;
  for (int i = 0; i < count; ++i) {
    const size_t length = std::strlen(patterns[i]);
    if (folderLength + length >= PathLimit) continue;
    std::memcpy(search->Patterns[i], patterns[i], length + 1);
    search->Usable |= uint32_t{1} << i;
  }
  // Every entry, matched here.
  return Started(search, search->Usable && Start(search, folder, "*", name, matched));
}

bool PlatformFindNextFile(PlatformFileSearch* search, char* name) {
  return search && StepToFitting(search, name, nullptr);
}

bool PlatformFindNextFileOf(PlatformFileSearch* search, char* name, uint32_t* matched) {
  return search && StepToFitting(search, name, matched);
}

void PlatformFindClose(PlatformFileSearch* search) {
  if (!search) return;
  if (search->Handle != INVALID_HANDLE_VALUE) FindClose(search->Handle);
  delete search;
}
