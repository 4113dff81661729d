// The user's own species folder on Linux: writable without root, and kept
// holding a link to every shipped species it lacks, so that the one folder
// the module scans has both.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_SPECIES_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_USER_SPECIES_H

#include <string>

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (no
// trailing '/').
std::string DataHomeFolder();
// Makes the folder and its missing parents (mode 0700), then checks that it
// is a folder of the user's own and no link: false otherwise.
bool MakeOwnFolder(const std::string& folder);
// Links into `user` every regular file of `shipped` whose name `user` does
// not hold yet; a name already there (the user's file, or a dangling link)
// is left alone. Both end with '/'. False when `shipped` cannot be listed.
bool LinkShippedSpecies(const std::string& shipped, const std::string& user);
// DataHomeFolder()/gossamire/BFlyData/, made and linked from `shipped`;
// empty when it cannot be made or used.
std::string UserSpeciesFolder(const std::string& shipped);

#endif
