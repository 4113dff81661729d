// Where the settings store lives and how it is read, shared by the module's
// registry, the desktop's settings files and the XScreenSaver display mode's
// copy of the store, so that all of them refuse the same files.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SETTINGS_STORE_FILE_H
#define GOSSAMIRE_PLATFORM_POSIX_SETTINGS_STORE_FILE_H

#include <cstddef>
#include <string>

// A store larger than this is unreadable (and never replaced): no settings
// file comes near it, and a stray huge file must cost neither memory nor time.
constexpr size_t StoreSizeLimit = 1024 * 1024;

enum class StoreRead { Read, Missing, Unreadable };

// The whole file into *text (empty unless Read). Only a regular file of at
// most StoreSizeLimit bytes is read; a FIFO or device is never waited on.
StoreRead ReadStoreFile(const std::string& path, std::string* text);

// GOSSAMIRE_REGISTRY, else $XDG_CONFIG_HOME/gossamire/registry.reg, else
// ~/.config/gossamire/registry.reg. A relative GOSSAMIRE_REGISTRY or HOME
// keeps naming the place it named at its first use, whatever folder the
// module makes current later.
std::string StoreFilePath();

#endif
