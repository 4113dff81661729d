// The calling order both hosts follow: SetEngineInfo, SetupStuff once per loop
// turn until it returns true, then per frame UpdateStuff and DrawStuff (the
// host clears colour and depth just before DrawStuff), and EndStuff once at
// the end with the context still current. After every call into the module
// the driver checks for a quit request.
#ifndef GOSSAMIRE_HOSTS_COMMON_FRAME_DRIVER_H
#define GOSSAMIRE_HOSTS_COMMON_FRAME_DRIVER_H

#include <cstdint>

#include "hosts/common/frame_stats.h"
#include "hosts/common/module_api.h"

struct FrameDriver {
  const ModuleApi* Api = nullptr;
  bool SetupDone = false;
  bool Quit = false;  // the module asked to quit; the loop must end
  FrameStats Stats;
  double LoopStart = 0.0;  // wall clock at the first frame
};

void SendEngineInfo(const FrameDriver& driver, int width, int height, uintptr_t window);

// One SetupStuff call. Returns false when the loop must end (quit request).
bool RunSetupTurn(FrameDriver* driver);

// One frame: UpdateStuff(step), clear, DrawStuff, timing the two calls.
// Returns false when the loop must end (quit request); a frame whose DrawStuff
// ran still counts as drawn.
bool RunFrame(FrameDriver* driver, double step);

// EndStuff, then the summary line on standard output. Returns the exit code:
// the module's after a quit request, else 0.
int FinishRun(FrameDriver* driver);

#endif
