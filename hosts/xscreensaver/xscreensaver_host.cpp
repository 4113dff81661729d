#include "hosts/xscreensaver/xscreensaver_host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/common/clocks.h"
#include "hosts/common/driver_hooks.h"
#include "hosts/common/frame_cap.h"
#include "hosts/common/frame_driver.h"
#include "hosts/common/host_hooks.h"
#include "hosts/common/module_api.h"
#include "hosts/common/quit_request.h"
#include "hosts/xscreensaver/xscreensaver_fps.h"
#include "hosts/xscreensaver/xscreensaver_options.h"
#include "hosts/xscreensaver/xscreensaver_overlay.h"
#include "hosts/xscreensaver/xscreensaver_window.h"
#include "support/host_services/species_names.h"

namespace {

struct HackRun {
  const HackOptions* Options = nullptr;
  HackSurface Surface;
  FrameDriver Driver;
  FpsOverlay Fps;
  int OverlayStore = -1;  // the run's settings, open until the end
};

// Frames until the end, each started no sooner than the cap allows.
void RunFrames(HackRun* run) {
  FrameCap cap;
  cap.Period = static_cast<double>(run->Options->DelayMicroseconds) / 1e6;
  double previous = WallClockSeconds();
  RestartFrameCap(&cap, previous);
  while (!QuitRequested()) {
    bool resized = false;
    if (!PumpHackEvents(&run->Surface, &resized)) break;
    if (resized) SendEngineInfo(run->Driver, run->Surface.Width, run->Surface.Height, run->Surface.Handle);
    const double now = WallClockSeconds();
    if (!run->Driver.SetupDone) {
      if (!RunSetupTurn(&run->Driver)) break;
      previous = WallClockSeconds();
      RestartFrameCap(&cap, previous);
      continue;
    }
    // The module bounds the step itself, so a run stopped with SIGSTOP goes
    // on smoothly after SIGCONT.
    const bool going = RunFrame(&run->Driver, now - previous);
    previous = now;
    if (!going) break;
    if (run->Options->ShowFps) {
      DrawFpsOverlay(&run->Fps, run->Surface.Width, run->Surface.Height, now,
                     run->Driver.Stats.LastCpuMilliseconds);
    }
    PresentHackFrame(run->Surface);
    WaitForNextFrame(&cap, now);
  }
}

}  // namespace

int RunXScreenSaverHack(int argc, char** argv) {
  HackOptions options;
  std::string error;
  if (!ParseHackOptions(argc, argv, getenv("XSCREENSAVER_WINDOW"), &options, &error)) {
    fprintf(stderr, "gossamire: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    fputs(HackUsage(), stdout);
    return 0;
  }
  std::string& species = options.Overlay.Species;
  if (!species.empty() && species != "random" && !ResolveSpecies(species, &species, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 2;
  }
  // The module opens connections of its own (screen grab, window moves).
  if (!options.Display.empty()) setenv("DISPLAY", options.Display.c_str(), 1);
  ModuleApi api;
  const std::string path = options.ModulePath.empty() ? DefaultModulePath() : options.ModulePath;
  if (!LoadModuleApi(path, &api, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  InstallInterruptHandler();
  printf("gossamire: %s\n", DescribeModule(api).c_str());
  fflush(stdout);
  // The daemon's window covers the screen, and a box would hold the run.
  SetNoMessageBoxes();
  HackRun run;
  run.Options = &options;
  if (!OpenHackSurface(options, &run.Surface, &error)) {
    fprintf(stderr, "gossamire: no window: %s\n", error.c_str());
    return 1;
  }
  // A window another program named (XScreenSaver's, --window-id, the root)
  // is not the module's to move.
  if (run.Surface.Owned) SetOwnedWindow(run.Surface.Handle);
  if (!ApplySettingsOverlay(options.Overlay, &run.OverlayStore, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    CloseHackSurface(&run.Surface);
    return 1;
  }
  if (options.ShowFps) InitFpsOverlay(run.Surface.Connection, &run.Fps);
  run.Driver.Api = &api;
  run.Driver.Hooks = LinuxDriverHooks();
  SendEngineInfo(run.Driver, run.Surface.Width, run.Surface.Height, run.Surface.Handle);
  RunFrames(&run);
  const int code = RunExitCode(run.Driver.SetupDone, FinishRun(&run.Driver));
  RemoveSettingsOverlay(run.OverlayStore);
  EndFpsOverlay(&run.Fps);
  CloseHackSurface(&run.Surface);
  return code;
}
