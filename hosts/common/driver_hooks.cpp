/*
 * Fills the frame driver's hook table with the quit and clock functions, leaving ClearFrame at its
 * default, ClearForDrawing.
 */
#include "hosts/common/driver_hooks.h"

#include "hosts/common/clocks.h"
#include "hosts/common/quit_request.h"

FrameDriverHooks LinuxDriverHooks() {
  FrameDriverHooks hooks;
  hooks.QuitRequested = QuitRequested;
  hooks.QuitExitCode = QuitExitCode;
  hooks.ThreadCpuSeconds = ThreadCpuSeconds;
  hooks.WallClockSeconds = WallClockSeconds;
  return hooks;
}
