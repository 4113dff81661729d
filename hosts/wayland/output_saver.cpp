/*
 * Carries one run of the module on one surface from opening to exit code. RunOnOutput opens the
 * surface and hands over to Loop, which takes set-up turns and then draws a frame whenever
 * FrameDue is set, so the compositor sets the pace. Events only leave marks in Run, and MustEnd
 * turns them into a stop between steps. However Loop returns, FinishRun follows.
 */
#include "hosts/wayland/output_saver.h"

#include <cstdio>
#include <cstdlib>

#include "hosts/common/clocks.h"
#include "hosts/common/driver_hooks.h"
#include "hosts/common/frame_driver.h"
#include "hosts/common/quit_request.h"
#include "hosts/wayland/input_watch.h"
#include "hosts/wayland/saver_surface.h"
#include "module/gossamire.h"

namespace {

struct Run {
  SaverSurface Saver;
  InputWatch Input;
  FrameDriver Driver;
  // Set when a dispatch or a swap fails and not cleared again, so the next MustEnd ends the run.
  bool Broken = false;
};

// Whether the saver must stop, saying why on standard output.
bool MustEnd(const Run& r) {
  const char* why = nullptr;
  if (r.Input.Ended) why = r.Input.Ended;
  else if (r.Saver.Closed) why = "closed by the compositor";
  else if (r.Broken) why = "the Wayland connection broke";
  if (why) printf("gossamire: ended by %s\n", why);
  // A quit request ends the run too, but prints no reason.
  return why || QuitRequested();
}

void Loop(Run* r, const HostOptions& options, wl_display* display) {
  // Set-up turns with nothing shown: a screen grab in set-up sees the desktop.
  while (!r->Driver.SetupDone) {
    if (!DispatchWaylandFor(display, 0)) r->Broken = true;
    if (MustEnd(*r) || !RunSetupTurn(&r->Driver)) return;
  }
  // Read after set-up, so the first frame's step does not include the time set-up took.
  double previous = WallClockSeconds();
  while (!MustEnd(*r)) {
    if (!r->Saver.Gl.FrameDue) {
      if (!DispatchWaylandFor(display, 100)) r->Broken = true;
      continue;
    }
    if (r->Saver.Resized) {
      r->Saver.Resized = false;
      // Done before the frame is drawn, so that the EGL window and the size told to the module
      // agree.
      ApplySaverSize(&r->Saver);
      SendEngineInfo(r->Driver, r->Saver.Scaling.Applied.Width, r->Saver.Scaling.Applied.Height, 0);
    }
    const double now = WallClockSeconds();
    // Frames begun at 10.000 and 10.016 seconds give a step of 0.016; a fixed step ignores the
    // clock.
    const double step = options.FixedStep ? options.Step : now - previous;
    previous = now;
    if (!RunFrame(&r->Driver, step)) return;
    if (!PresentSaverFrame(&r->Saver)) r->Broken = true;
    // Zero means no limit. Tested after the swap, so the last frame is presented too.
    if (options.Frames && r->Driver.Stats.Frames >= options.Frames) return;
    if (!DispatchWaylandFor(display, 0)) r->Broken = true;
  }
}

}  // namespace

int RunOnOutput(const ModuleApi& api, const HostOptions& options, WaylandSession* session,
                const WaylandOutput* output) {
  // The module's screen grab reads the output this saver covers.
  setenv(GOSSAMIRE_WAYLAND_OUTPUT_VARIABLE, output ? output->Name.c_str() : "", 1);
  Run r;
  std::string error;
  if (!OpenSaverSurface(session, output ? output->Handle : nullptr, DefaultWindowWidth,
                        DefaultWindowHeight, &r.Saver, &error)) {
    // Stopped before the module was called: nothing to end.
    if (QuitRequested()) return QuitExitCode();
    fprintf(stderr, "gossamire: no Wayland surface: %s\n", error.c_str());
    return 1;
  }
  WatchInput(session->Seat, &r.Input);
  r.Driver.Api = &api;
  r.Driver.Hooks = LinuxDriverHooks();
  SendEngineInfo(r.Driver, r.Saver.Scaling.Applied.Width, r.Saver.Scaling.Applied.Height, 0);
  Loop(&r, options, session->Display);
  // The module ends while its surface and OpenGL context still exist; CloseSaverSurface takes them
  // away below.
  const int code = RunExitCode(r.Driver.SetupDone, FinishRun(&r.Driver));
  StopWatchingInput(&r.Input);
  CloseSaverSurface(&r.Saver);
  return code;
}
