// The layer run (--layer): the module drawn as a layer of the Wayland
// desktop on every output (a live wallpaper, or a screen locker's
// backdrop), through one connection, until SIGTERM, SIGINT or the
// connection's end. Input does not end it.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_LAYER_RUN_H
#define GOSSAMIRE_HOSTS_WAYLAND_LAYER_RUN_H

#include "hosts/common/options.h"

// The connection is the one a screen locker hands over in WAYLAND_SOCKET,
// else WAYLAND_DISPLAY's. SWAYLOCK_PLUGIN_OUTPUT_NAME, when set, names the
// one output to cover; otherwise every output is covered, outputs added
// later too. A locker's connection cannot be shared across processes, so
// each output gets a copy of the module (options.ModulePath) of its own in
// this process, and its own OpenGL context, current at every call into that
// copy. An output that goes away, or whose surface the compositor closes,
// ends its own copy (EndStuff) alone; with no output left the run waits,
// drawing nothing. Returns the exit code.
int RunLayerHost(const HostOptions& options);

#endif
