// Counting and picking the entries of a folder that match a pattern, in the
// order of the platform's file search.
#ifndef GOSSAMIRE_SETTINGS_FILE_SEARCH_H
#define GOSSAMIRE_SETTINGS_FILE_SEARCH_H

#include <string>
#include <vector>

// Number of entries matching folder + pattern (every kind of entry); 0 when
// the search finds nothing.
int CountMatchingFiles(const char* folder, const char* pattern);

// Writes the file name (without folder) of the n-th entry matching folder +
// pattern, counted from 0, into name[260]. False when there is no such entry.
bool FindNthMatchingFile(const char* folder, char* name, const char* pattern, int n);

// Names in the order of the platform's file search, in one buffer: a folder
// may hold many thousands.
struct MatchingNames {
  std::string Names;          // each name ends with its zero
  std::vector<size_t> Starts;  // where the n-th begins in Names
};
inline const char* MatchingName(const MatchingNames& list, size_t n) {
  return list.Names.c_str() + list.Starts[n];
}

// The names matching each of count patterns (1 to 32) from one listing of the
// folder: lists[i] holds the matches of patterns[i], as CountMatchingFiles
// and FindNthMatchingFile see them. Empty lists when the search finds
// nothing.
void ListMatchingFiles(const char* folder, const char* const* patterns, int count,
                       MatchingNames* lists);

// True when some entry matches one of count patterns (1 to 32), from one
// listing of the folder.
bool AnyMatchingFile(const char* folder, const char* const* patterns, int count);

#endif
