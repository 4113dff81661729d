// Reading the settings store file, shared by the module's registry and the
// XScreenSaver display mode's copy of it, so that both refuse the same files.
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

#endif
