// The file a name stands for once its symbolic links are followed, whether
// that file exists or not: a file replaced by a rename is written there, so
// that a link (a store kept with the user's other dotfiles, say) stays a
// link instead of being replaced by a plain file.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_LINKED_FILE_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_LINKED_FILE_H

#include <string>

// Follows the links that path names, one after the other, into *file (path
// itself when it is no link). False for a chain that loops or runs too long,
// or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string* file);

// The folder part of a path: "." for a bare name, "/" for one in the root.
std::string FolderOfPath(const std::string& path);

#endif
