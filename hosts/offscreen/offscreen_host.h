// Offscreen mode: a headless EGL context, a fixed time step, PNG output.
#ifndef GOSSAMIRE_HOSTS_OFFSCREEN_OFFSCREEN_HOST_H
#define GOSSAMIRE_HOSTS_OFFSCREEN_OFFSCREEN_HOST_H

#include "hosts/common/module_api.h"
#include "hosts/common/options.h"

// Runs the module for options.Frames frames; returns the exit code.
int RunOffscreenHost(const ModuleApi& api, const HostOptions& options);

#endif
