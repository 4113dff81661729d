// The saver on a Wayland desktop: full screen on every output, until input.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_HOST_H
#define GOSSAMIRE_HOSTS_WAYLAND_WAYLAND_HOST_H

#include "hosts/common/module_api.h"
#include "hosts/common/options.h"

// Runs the module full screen on each output of the compositor named by
// WAYLAND_DISPLAY. The module keeps one scene per process (one drawing area,
// one backdrop, one swarm), so each output beyond the first gets a process of
// its own, forked before any OpenGL or module call; the first to end ends the
// others. Returns the exit code.
int RunWaylandHost(const ModuleApi& api, const HostOptions& options);

#endif
