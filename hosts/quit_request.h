// The module's quit request on Linux: the module calls GossamireHostPostQuit,
// which this executable exports; the frame loop checks after every call into
// the module whether a quit was asked for and then ends.
#ifndef GOSSAMIRE_HOSTS_QUIT_REQUEST_H
#define GOSSAMIRE_HOSTS_QUIT_REQUEST_H

#include <cstdint>

extern "C" __attribute__((visibility("default"))) void GossamireHostPostQuit(int32_t exitCode);

bool QuitRequested();
int32_t QuitExitCode();

#endif
