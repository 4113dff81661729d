// The Linux hosts' side of the frame driver: the quit request that the module
// posts through the host's exported hook (or a stop signal), and the POSIX
// clocks, so every frame is timed and the run ends with its summary line.
#ifndef GOSSAMIRE_HOSTS_COMMON_DRIVER_HOOKS_H
#define GOSSAMIRE_HOSTS_COMMON_DRIVER_HOOKS_H

#include "hosts/common/frame_driver.h"

FrameDriverHooks LinuxDriverHooks();

#endif
