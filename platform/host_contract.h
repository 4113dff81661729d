// What a Linux host and the module agree on beyond the exported entry points:
// the functions a host may export for the module to find with dlsym, and the
// environment variables a host sets for the module to read. Every name is
// optional for the host; the module behaves as under an ordinary desktop
// program when one is missing. Plain C, no OS headers: module/gossamire.h
// re-exports it to hosts and the platform backends include it directly.
#ifndef GOSSAMIRE_PLATFORM_HOST_CONTRACT_H
#define GOSSAMIRE_PLATFORM_HOST_CONTRACT_H

#include <stdint.h>

// Hooks a host exports from its executable (link with -rdynamic or
// --export-dynamic-symbol). All are called on the host's one thread.

// void (int32_t exitCode): the module asks the host to end its run with this
// exit code (the counterpart of the Windows thread quit message). Without it
// the request is reported on standard error and dropped.
#define GOSSAMIRE_HOST_QUIT_SYMBOL "GossamireHostPostQuit"
typedef void (*GossamireHostQuitHook)(int32_t exitCode);

// int32_t (void): non-zero once the host has caught a stop signal, so the
// module's waits during set-up end early instead of holding the host for
// seconds. Polled in loops: it must be cheap.
#define GOSSAMIRE_HOST_INTERRUPTED_SYMBOL "GossamireHostInterrupted"

// int32_t (void): non-zero when the host's saver covers the screen, so a
// message box would sit unseen beneath it and hold the run: the module's
// messages then go to standard error only.
#define GOSSAMIRE_HOST_NO_MESSAGE_BOXES_SYMBOL "GossamireHostNoMessageBoxes"
typedef int32_t (*GossamireHostFlagHook)(void);

// int32_t (uintptr_t window): non-zero when the host created that window. A
// window the host did not create (one named by another program) is never
// moved; without the hook every window the host passes may be moved.
#define GOSSAMIRE_HOST_OWNS_WINDOW_SYMBOL "GossamireHostOwnsWindow"
typedef int32_t (*GossamireHostWindowHook)(uintptr_t window);

// Environment variables a host may set before SetupStuff.

// The settings store file to read and write instead of the user's own
// ($XDG_CONFIG_HOME/gossamire/registry.reg). A relative path names a place
// against the working directory at start-up.
#define GOSSAMIRE_REGISTRY_VARIABLE "GOSSAMIRE_REGISTRY"

// The Wayland output (wl_output name, e.g. "DP-2") that the host's saver
// covers. When set, a screen grab reads that output through the compositor
// instead of the X root window; empty takes the first output listed.
#define GOSSAMIRE_WAYLAND_OUTPUT_VARIABLE "GOSSAMIRE_WAYLAND_OUTPUT"
// The folder of the module's own file, for a host that loads a private copy
// of the module from elsewhere (a memory file, one per output): the module
// finds its shipped data from this folder instead of its copy's. Read when
// the module is loaded.
#define GOSSAMIRE_MODULE_FOLDER_VARIABLE "GOSSAMIRE_MODULE_FOLDER"

#endif
