// Settings given on the command line for one run. The module reads its
// settings from the store file that GOSSAMIRE_REGISTRY names, so the host
// writes a private copy of the user's store with the overlay's values set,
// points GOSSAMIRE_REGISTRY at it, and removes it once set-up has read it:
// the user's own store is only ever read.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_OVERLAY_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_OVERLAY_H

#include <string>

#include "hosts/xscreensaver_options.h"

// The user's store file: GOSSAMIRE_REGISTRY, else
// $XDG_CONFIG_HOME/gossamire/registry.reg, else ~/.config/gossamire/registry.reg.
std::string UserStorePath();

// The text of the store with the overlay's values set; every other line as
// it was. storeText is empty when the user has no store.
std::string OverlayStoreText(const std::string& storeText, const SettingsOverlay& overlay);

// Writes the overlay store into a new private file in the temporary folder
// and sets GOSSAMIRE_REGISTRY to it; *path names it (empty when the overlay
// sets nothing and nothing was written). False, with a reason, when the file
// cannot be written.
bool ApplySettingsOverlay(const SettingsOverlay& overlay, std::string* path, std::string* error);

// Removes the overlay store; an empty path is allowed.
void RemoveSettingsOverlay(const std::string& path);

#endif
