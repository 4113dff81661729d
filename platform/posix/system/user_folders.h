// The user's folders on Linux, shared by the posix backend.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_FOLDERS_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_FOLDERS_H

#include <string>

// The value of an environment variable that names a file or folder (empty
// when unset). A relative value is taken against the working folder of its
// first use and kept while the variable holds it: the module makes the
// picture folder current during set-up, and the value must keep naming the
// place it named before.
std::string EnvironmentPath(const char* name);
// $HOME (see EnvironmentPath), else the password database's home folder, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (no trailing '/').
std::string ConfigFolder();
// The user's pictures folder, ending with '/': XDG_PICTURES_DIR from the
// user-dirs file, else ~/Pictures/.
std::string UserPicturesFolder();
// A folder of data shipped with the program, ending with '/':
// share/gossamire/NAME beside an installed module, else NAME beside the
// module in the build tree.
std::string ShippedFolder(const std::string& name);

#endif
