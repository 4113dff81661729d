// The user-dirs file (XDG user folders) read as text: a file of the user's,
// so any bytes at all may be in it.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_DIRS_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_DIRS_H

#include <string>

// The folder the last valid XDG_PICTURES_DIR line of text names, with
// "$HOME" replaced by home; empty when no line names an absolute folder.
std::string PicturesFromUserDirsText(const std::string& text, const std::string& home);

#endif
