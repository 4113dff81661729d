// What the host says about its run, through functions its executable
// exports (platform/host_contract.h names them). A host that exports none gets the
// behaviour of an ordinary desktop program: boxes shown, its window moved,
// never interrupted.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_HOST_HOOKS_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_HOST_HOOKS_H

#include <cstdint>

// True once the host has caught a stop signal (SIGTERM, Ctrl+C), so that a
// wait inside the module (the one-second repaint wait, a helper program, the
// desktop portal) ends early and the host can call EndStuff at once. Cheap:
// safe to poll in a loop.
bool HostInterrupted();

// True when the host's saver covers the screen, so that nobody could see or
// answer a message box: messages go to standard error only.
bool HostWantsNoMessageBoxes();

// False when the host says it did not create the window (a window another
// program named): such a window is left where it is.
bool HostMayMoveWindow(uintptr_t window);

#endif
