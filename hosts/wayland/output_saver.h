// One saver process's run on one output.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_OUTPUT_SAVER_H
#define GOSSAMIRE_HOSTS_WAYLAND_OUTPUT_SAVER_H

#include "hosts/common/module_api.h"
#include "hosts/common/options.h"
#include "hosts/wayland/wayland_session.h"

// Runs the module on a full-screen toplevel on output (null: wherever the
// compositor puts it) until input, the compositor's close, a quit request,
// SIGTERM or --frames. EndStuff runs whenever set-up began. Returns the exit
// code.
int RunOnOutput(const ModuleApi& api, const HostOptions& options, WaylandSession* session,
                const WaylandOutput* output);

#endif
