/*
 * Answers questions about a folder by running the platform's file search afresh on each call.
 * Nothing is remembered between calls, so an index is good only while the folder stays unchanged.
 */
#include "settings/file_search.h"

#include <cstring>

#include "platform/platform.h"

int CountMatchingFiles(const char* folder, const char* pattern) {
  char name[260];
  PlatformFileSearch* search = PlatformFindFirstFile(folder, pattern, name);
  if (!search) return 0;
  int count = 1;
  while (PlatformFindNextFile(search, name)) ++count;
  PlatformFindClose(search);
  return count;
}

bool FindNthMatchingFile(const char* folder, char* name, const char* pattern, int n) {
  const int count = CountMatchingFiles(folder, pattern);
  // A negative n names no entry.
  if (count <= 0 || n < 0 || n > count) return false;
  PlatformFileSearch* search = PlatformFindFirstFile(folder, pattern, name);
  if (!search) return false;
  bool found = true;
  // The search starts on entry 0, so n steps lead to entry n. When n equals the count, the last
  // step finds nothing and the result is false.
  for (int step = 0; step < n && found; ++step) found = PlatformFindNextFile(search, name);
  PlatformFindClose(search);
  return found;
}

void ListMatchingFiles(const char* folder, const char* const* patterns, int count,
                       MatchingNames* lists) {
  for (int i = 0; i < count; ++i) lists[i] = MatchingNames{};
  char name[260];
  uint32_t matched = 0;
  PlatformFileSearch* search = PlatformFindFirstFileOf(folder, patterns, count, name, &matched);
  if (!search) return;
  do {
    const size_t length = std::strlen(name);
    for (int i = 0; i < count; ++i) {
      // Bit i stands for patterns[i], so one name can join several lists: a mask of 5 adds it to
      // lists 0 and 2.
      if (!(matched >> i & 1)) continue;
      // Taken before the append: after "a.jpg" and its zero, the next name starts at 6.
      lists[i].Starts.push_back(lists[i].Names.size());
      lists[i].Names.append(name, length + 1);
    }
  } while (PlatformFindNextFileOf(search, name, &matched));
  PlatformFindClose(search);
}

bool AnyMatchingFile(const char* folder, const char* const* patterns, int count) {
  char name[260];
  uint32_t matched = 0;
  PlatformFileSearch* search = PlatformFindFirstFileOf(folder, patterns, count, name, &matched);
  PlatformFindClose(search);
  return search != nullptr;
}
