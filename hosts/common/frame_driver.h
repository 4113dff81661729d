// The calling order every host follows, the Linux hosts and Gossamire.scr
// alike: SetEngineInfo, SetupStuff once per loop turn until it returns true,
// then per frame UpdateStuff and DrawStuff (colour and depth are cleared just
// before DrawStuff), and EndStuff once at the end with the context still
// current. After every call into the module the driver asks the host whether
// a quit was requested.
//
// The driver includes no OS header (its clear reaches GL through
// platform/gl.h): the host hands it the module's exports as a table of
// function pointers (found with dlsym or GetProcAddress) and the few services
// below.
#ifndef GOSSAMIRE_HOSTS_COMMON_FRAME_DRIVER_H
#define GOSSAMIRE_HOSTS_COMMON_FRAME_DRIVER_H

#include <cstdint>

#include "hosts/common/frame_stats.h"
#include "hosts/common/module_exports.h"

// Black colour and cleared depth, in the current GL context.
void ClearForDrawing();

// What the driver asks of the host's system.
struct FrameDriverHooks {
  // Whether the module (or the system) asked the run to end, and with which
  // exit code. Required.
  bool (*QuitRequested)() = nullptr;
  int32_t (*QuitExitCode)() = nullptr;
  // Clears colour and depth just before DrawStuff (a test may watch instead).
  void (*ClearFrame)() = ClearForDrawing;
  // The calling thread's CPU time and a monotonic wall clock, in seconds.
  // Without them frames are counted but not timed, and no summary line is
  // printed (a Windows program has no console to print it on).
  double (*ThreadCpuSeconds)() = nullptr;
  double (*WallClockSeconds)() = nullptr;
};

struct FrameDriver {
  const ModuleExports* Api = nullptr;
  FrameDriverHooks Hooks;
  bool SetupDone = false;
  bool Quit = false;  // the module asked to quit; the loop must end
  FrameStats Stats;
  double LoopStart = 0.0;  // wall clock at the first frame
};

void SendEngineInfo(const FrameDriver& driver, int width, int height, uintptr_t window);

// One SetupStuff call. Returns false when the loop must end (quit request).
bool RunSetupTurn(FrameDriver* driver);

// One frame: UpdateStuff(step), clear, DrawStuff, timing the two calls when
// the host gave clocks. Returns false when the loop must end (quit request);
// a frame whose DrawStuff ran still counts as drawn.
bool RunFrame(FrameDriver* driver, double step);

// EndStuff, then the summary line on standard output when frames were timed.
// Returns the exit code: the one the quit was requested with, else 0.
int FinishRun(FrameDriver* driver);

#endif
