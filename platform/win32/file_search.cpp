// File search through FindFirstFileA / FindNextFileA: the system's matching
// and order.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

struct PlatformFileSearch {
  HANDLE Handle;
  size_t FolderLength;
};

namespace {

constexpr size_t PathLimit = MAX_PATH;  // 260 bytes, with the terminating zero

// Copies the entry's name when folder + name fits the path limit.
bool TakeEntry(const WIN32_FIND_DATAA& entry, size_t folderLength, char* name) {
  const size_t length = std::strlen(entry.cFileName);
  if (folderLength + length >= PathLimit) return false;
  std::memcpy(name, entry.cFileName, length + 1);
  return true;
}

bool StepToFitting(PlatformFileSearch* search, char* name) {
  WIN32_FIND_DATAA entry;
  while (FindNextFileA(search->Handle, &entry)) {
    if (TakeEntry(entry, search->FolderLength, name)) return true;
  }
  return false;
}

}  // namespace

PlatformFileSearch* PlatformFindFirstFile(const char* folder, const char* pattern, char* name) {
  const size_t folderLength = std::strlen(folder);
  const size_t patternLength = std::strlen(pattern);
  if (folderLength + patternLength >= PathLimit) return nullptr;
  char path[PathLimit];
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, pattern, patternLength + 1);
  WIN32_FIND_DATAA entry;
  HANDLE handle = FindFirstFileA(path, &entry);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto* search = new PlatformFileSearch{handle, folderLength};
  if (TakeEntry(entry, folderLength, name) || StepToFitting(search, name)) return search;
  PlatformFindClose(search);
  return nullptr;
}

bool PlatformFindNextFile(PlatformFileSearch* search, char* name) {
  return search && StepToFitting(search, name);
}

void PlatformFindClose(PlatformFileSearch* search) {
  if (!search) return;
  FindClose(search->Handle);
  delete search;
}
