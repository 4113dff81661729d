// Window mode: an X11 window with a double-buffered GLX context.
#ifndef GOSSAMIRE_HOSTS_WINDOW_WINDOW_HOST_H
#define GOSSAMIRE_HOSTS_WINDOW_WINDOW_HOST_H

#include "hosts/common/module_api.h"
#include "hosts/common/options.h"

// Runs the module until the window is closed, Escape or q is pressed, the
// frame count is reached or the module asks to quit; returns the exit code.
int RunWindowHost(const ModuleApi& api, const HostOptions& options);

#endif
