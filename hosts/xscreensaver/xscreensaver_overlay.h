// Settings given on the command line for one run. The module reads its
// settings from the store file that GOSSAMIRE_REGISTRY names, so the host
// puts a copy of the user's store with the overlay's values set in a sealed
// file in memory (memfd), which vanishes with the process however it ends,
// and points GOSSAMIRE_REGISTRY at it (/proc/self/fd/N): the user's own store
// is only ever read.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_OVERLAY_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_OVERLAY_H

#include <string>

#include "hosts/xscreensaver/xscreensaver_options.h"

// The text of the store with the overlay's values set; every other line as
// it was. storeText is empty when the user has no store.
std::string OverlayStoreText(const std::string& storeText, const SettingsOverlay& overlay);

// Writes the overlay store into a new sealed memory file and sets
// GOSSAMIRE_REGISTRY to it; *fd holds it open for the run (-1 when the
// overlay sets nothing and nothing was written). False, with a reason, when
// the file cannot be made.
bool ApplySettingsOverlay(const SettingsOverlay& overlay, int* fd, std::string* error);

// Closes the overlay store; -1 is allowed.
void RemoveSettingsOverlay(int fd);

#endif
