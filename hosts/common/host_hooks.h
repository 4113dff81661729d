// What the host tells the module's Linux platform about its run, through
// functions this executable exports (module/gossamire.h names them): whether
// message boxes would sit unseen under a saver that covers the screen, and
// which window the host created and the module may therefore move.
#ifndef GOSSAMIRE_HOSTS_COMMON_HOST_HOOKS_H
#define GOSSAMIRE_HOSTS_COMMON_HOST_HOOKS_H

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t GossamireHostNoMessageBoxes();
extern "C" __attribute__((visibility("default"))) int32_t GossamireHostOwnsWindow(uintptr_t window);

// The display mode and the Wayland saver cover the screen: the module's
// messages go to standard error only, and a fatal one ends the run.
void SetNoMessageBoxes();

// The window this host created (0: none); every other window is foreign.
void SetOwnedWindow(uintptr_t window);

#endif
