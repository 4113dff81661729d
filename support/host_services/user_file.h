// A user's own text file (another program's settings file, say): read whole
// without blocking, regular files only, and replaced whole by a rename that
// keeps its owner and mode, only while it is still the version read.
#ifndef GOSSAMIRE_SUPPORT_HOST_SERVICES_USER_FILE_H
#define GOSSAMIRE_SUPPORT_HOST_SERVICES_USER_FILE_H

#include <sys/stat.h>

#include <string>

// A file as it was read: its text and what tells that version of it from a
// later one.
struct UserFileVersion {
  bool Exists = false;
  std::string Text;
  struct stat Status {};
};

// The whole of a file that must be a regular file of text, at most 1 MiB
// (far beyond any settings file). A missing file is read as one that does
// not exist; anything else unreadable is false, with why in *error.
bool ReadUserFile(const std::string& path, UserFileVersion* file, std::string* error);

enum class UserFileReplaced { Done, Changed, Failed };

// Called with the file's name after the new text is written beside it and
// before it is renamed into place (tests change the file there).
using BeforeRename = void (*)(const std::string& path);

// Writes text beside the file (a symbolic link's target, made when missing)
// and renames it into place, so that no reader sees half a file; Changed,
// with nothing replaced, when the file is no longer the version read.
// Failed with why in *error.
UserFileReplaced ReplaceUserFile(const std::string& path, const UserFileVersion& read,
                                 const std::string& text, BeforeRename beforeRename,
                                 std::string* error);

#endif
