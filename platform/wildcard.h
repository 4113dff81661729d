// Name matching of the Windows file search for the patterns the module uses:
// the whole of the Linux search's matching, and on Windows the matching of a
// listing for several patterns at once.
#ifndef GOSSAMIRE_PLATFORM_WILDCARD_H
#define GOSSAMIRE_PLATFORM_WILDCARD_H

// True when name matches pattern: '*' stands for any run of characters
// (also none), '?' for exactly one, every other character for itself without
// regard to ASCII letter case. "*.*" matches every name, as on Windows.
bool WildcardMatch(const char* pattern, const char* name);

#endif
