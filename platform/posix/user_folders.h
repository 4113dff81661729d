// The user's folders on Linux, shared by the posix backend.
#ifndef GOSSAMIRE_PLATFORM_POSIX_USER_FOLDERS_H
#define GOSSAMIRE_PLATFORM_POSIX_USER_FOLDERS_H

#include <string>

// $HOME, else the password database's home folder, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (no trailing '/').
std::string ConfigFolder();

#endif
