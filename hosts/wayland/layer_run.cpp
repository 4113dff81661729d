#include "hosts/wayland/layer_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/clocks.h"
#include "hosts/common/driver_hooks.h"
#include "hosts/common/frame_cap.h"
#include "hosts/common/frame_driver.h"
#include "hosts/common/host_hooks.h"
#include "hosts/common/module_copy.h"
#include "hosts/common/quit_request.h"
#include "hosts/wayland/egl_drawable.h"
#include "hosts/wayland/layer_surface.h"
#include "hosts/wayland/wayland_session.h"
#include "module/gossamire.h"
#include "support/host_services/battery.h"

namespace {

// The longest wait for the compositor: a stop signal that comes just before
// the wait is seen this late at most. Waking four times a second costs
// nothing measurable while nothing is drawn.
constexpr int RestCheckMs = 250;
// How often the power source is asked about.
constexpr double PowerCheckSeconds = 30.0;
// The longest time step passed on: a wallpaper that was hidden for minutes
// goes on where it stopped instead of jumping.
constexpr double MaxStepSeconds = 0.25;

struct OutputRun {
  WaylandOutput* Output = nullptr;
  LayerSurface Layer;
  ModuleCopy Module;
  FrameDriver Driver;
  bool Called = false;  // the module copy was called: EndStuff is owed
  double Previous = 0.0;  // wall clock at the previous frame
  FrameCap Pace;  // the next frame may start no sooner than Pace.Next
};

// An output whose surface the compositor closed while the output stayed
// (disabled, say): covered again once the compositor describes it anew.
struct ClosedOutput {
  WaylandOutput* Output;
  unsigned Descriptions;
};

struct LayerRun {
  const HostOptions* Options = nullptr;
  std::string ModulePath;
  bool Locker = false;      // the connection came in WAYLAND_SOCKET
  std::string OnlyOutput;   // SWAYLOCK_PLUGIN_OUTPUT_NAME; empty: every output
  double Period = 0.0;
  bool PowerKnown = false;
  bool OnBattery = false;
  double PowerAskedAt = 0.0;  // wall-clock seconds
  WaylandSession Session;
  EglDisplay Egl;
  std::vector<std::unique_ptr<OutputRun>> Runs;
  std::vector<ClosedOutput> Closed;
  bool Broken = false;  // the connection ended
  int Code = 0;
};

const char* NameOf(const WaylandOutput* output) {
  return output->Name.empty() ? "(unnamed output)" : output->Name.c_str();
}

bool Covered(const LayerRun& run, const WaylandOutput* output) {
  for (const auto& r : run.Runs) {
    if (r->Output == output) return true;
  }
  for (const ClosedOutput& closed : run.Closed) {
    if (closed.Output == output && closed.Descriptions == output->Descriptions) return true;
  }
  return false;
}

void CoverNewOutputs(LayerRun* run) {
  for (WaylandOutput* output : run->Session.Outputs) {
    if (output->Gone || output->Descriptions == 0 || Covered(*run, output)) continue;
    if (!run->OnlyOutput.empty() && output->Name != run->OnlyOutput) continue;
    for (size_t i = 0; i < run->Closed.size(); ++i) {
      if (run->Closed[i].Output == output) run->Closed.erase(run->Closed.begin() + long(i));
    }
    auto r = std::make_unique<OutputRun>();
    r->Output = output;
    StartLayerSurface(&run->Session, output->Handle,
                      static_cast<uint32_t>(run->Options->Layer), &r->Layer);
    run->Runs.push_back(std::move(r));
  }
}

// The module's screen grab reads this output.
void NameOutputForGrab(const OutputRun& r) {
  setenv(GOSSAMIRE_WAYLAND_OUTPUT_VARIABLE, r.Output->Name.c_str(), 1);
}

// Once configured: the drawable, the module's copy and its drawing area.
bool StartModule(LayerRun* run, OutputRun* r) {
  std::string error;
  if (!AttachLayerDrawable(run->Egl, &r->Layer, &error) ||
      !LoadModuleCopy(run->ModulePath, &r->Module, &error)) {
    fprintf(stderr, "gossamire: cannot cover %s: %s\n", NameOf(r->Output), error.c_str());
    return false;
  }
  int width = 0, height = 0;
  LayerBufferSize(r->Layer, &width, &height);
  printf("gossamire: covering %s (%dx%d)\n", NameOf(r->Output), width, height);
  fflush(stdout);
  r->Driver.Api = &r->Module.Api;
  r->Driver.Hooks = LinuxDriverHooks();
  r->Called = true;
  SendEngineInfo(r->Driver, width, height, 0);
  return true;
}

// EndStuff with the output's context current, then its copy and surface go.
void EndOutput(LayerRun* run, OutputRun* r) {
  if (r->Called) {
    MakeEglDrawableCurrent(run->Egl, r->Layer.Gl);
    const int code = RunExitCode(r->Driver.SetupDone, FinishRun(&r->Driver));
    if (code != 0) run->Code = code;
  }
  UnloadModuleCopy(&r->Module);
  CloseLayerSurface(run->Egl, &r->Layer);
}

// Ends the savers of outputs that went away or whose surface was closed.
void EndClosedOutputs(LayerRun* run) {
  for (size_t i = 0; i < run->Runs.size();) {
    OutputRun* r = run->Runs[i].get();
    if (!r->Output->Gone && !r->Layer.Closed) {
      ++i;
      continue;
    }
    printf("gossamire: %s ended: %s\n", NameOf(r->Output),
           r->Output->Gone ? "the output went away" : "closed by the compositor");
    WaylandOutput* output = r->Output;
    EndOutput(run, r);
    run->Runs.erase(run->Runs.begin() + long(i));
    if (!output->Gone) run->Closed.push_back({output, output->Descriptions});
  }
  for (size_t i = 0; i < run->Session.Outputs.size();) {
    WaylandOutput* output = run->Session.Outputs[i];
    if (!output->Gone) {
      ++i;
      continue;
    }
    for (size_t c = 0; c < run->Closed.size(); ++c) {
      if (run->Closed[c].Output == output) run->Closed.erase(run->Closed.begin() + long(c));
    }
    ForgetWaylandOutput(&run->Session, output);
  }
  fflush(stdout);
}

// One turn for each output: start, a set-up turn, or a frame when the
// compositor's frame callback came and the frame period has passed. False
// when the run must end (a quit request, a failure).
bool Turn(LayerRun* run) {
  const double now = WallClockSeconds();
  for (auto& owned : run->Runs) {
    OutputRun* r = owned.get();
    if (!r->Layer.Configured) continue;
    if (!r->Called && !StartModule(run, r)) {
      run->Code = 1;
      return false;
    }
    if (!MakeEglDrawableCurrent(run->Egl, r->Layer.Gl)) continue;
    if (!r->Driver.SetupDone) {
      NameOutputForGrab(*r);
      if (!RunSetupTurn(&r->Driver)) return false;
      r->Previous = WallClockSeconds();
      r->Pace.Period = run->Period;
      RestartFrameCap(&r->Pace, r->Previous);
      continue;
    }
    if (!r->Layer.Gl.FrameDue || now < r->Pace.Next) continue;
    if (r->Layer.Resized) {
      ApplyLayerSize(&r->Layer);
      int width = 0, height = 0;
      LayerBufferSize(r->Layer, &width, &height);
      SendEngineInfo(r->Driver, width, height, 0);
    }
    const double step = run->Options->FixedStep ? run->Options->Step
                                                 : std::fmin(now - r->Previous, MaxStepSeconds);
    r->Previous = now;
    AdvanceFrameCap(&r->Pace, now);
    if (!RunFrame(&r->Driver, step)) return false;
    if (!PresentLayerFrame(run->Egl, &r->Layer)) run->Broken = true;
  }
  return true;
}

// How long to wait for the compositor: not at all while a surface waits to
// start or its set-up goes on, until the earliest due frame, otherwise
// (frame callbacks withheld, no outputs) only the stop-signal check.
int WaitMs(const LayerRun& run) {
  const double now = WallClockSeconds();
  int wait = RestCheckMs;
  for (const auto& r : run.Runs) {
    if (r->Layer.Configured && (!r->Called || !r->Driver.SetupDone)) return 0;
    if (!r->Called || !r->Layer.Gl.FrameDue) continue;
    const double left = std::ceil((r->Pace.Next - now) * 1000.0);
    wait = left <= 0.0 ? 0 : std::min(wait, static_cast<int>(left));
  }
  return wait;
}

// A live wallpaper draws half as often on battery. UPower is asked now and
// then rather than followed: the answer changes seldom, and each question
// is bounded.
void FollowPowerSource(LayerRun* run) {
  const double now = WallClockSeconds();
  if (run->PowerKnown && now - run->PowerAskedAt < PowerCheckSeconds) return;
  run->PowerAskedAt = now;
  const bool onBattery = RunningOnBattery();
  if (run->PowerKnown && onBattery == run->OnBattery) return;
  const bool first = !run->PowerKnown;
  run->PowerKnown = true;
  run->OnBattery = onBattery;
  run->Period = WallpaperFramePeriod(run->Options->DelayMicroseconds, onBattery);
  for (auto& r : run->Runs) r->Pace.Period = run->Period;
  if (first && !onBattery) return;  // mains from the start: nothing to say
  printf("gossamire: %s battery: a frame at most every %.0f ms\n", onBattery ? "on" : "off",
         run->Period * 1000.0);
  fflush(stdout);
}

void Loop(LayerRun* run) {
  while (!QuitRequested() && !run->Broken) {
    FollowPowerSource(run);
    CoverNewOutputs(run);
    EndClosedOutputs(run);
    if (!Turn(run)) return;
    if (!DispatchWaylandFor(run->Session.Display, WaitMs(*run))) run->Broken = true;
  }
  if (run->Broken) printf("gossamire: ended by the Wayland connection's end\n");
}

// A screen locker hands over its connection (libwayland takes it from
// WAYLAND_SOCKET and removes the variable). The module's grab must not reach
// a compositor of its own then: at wayland-0 it would find the locked
// session's and put the desktop on the lock screen.
void KeepGrabOffTheCompositor() { setenv("WAYLAND_DISPLAY", "/nonexistent/gossamire-locked", 1); }

}  // namespace

int RunLayerHost(const HostOptions& options) {
  // Beneath windows, or behind a lock screen: a message box would sit unseen.
  SetNoMessageBoxes();
  auto run = std::make_unique<LayerRun>();
  run->Options = &options;
  run->ModulePath = options.ModulePath.empty() ? DefaultModulePath() : options.ModulePath;
  const char* socket = getenv("WAYLAND_SOCKET");
  run->Locker = socket && *socket;
  const char* only = getenv("SWAYLOCK_PLUGIN_OUTPUT_NAME");
  if (only) run->OnlyOutput = only;
  std::string error;
  if (!OpenWaylandSession(&run->Session, &error, WaylandShell::Layer)) {
    if (QuitRequested()) return QuitExitCode();
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  if (run->Locker) KeepGrabOffTheCompositor();
  if (!OpenEglDisplay(run->Session.Display, &run->Egl, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    CloseWaylandSession(&run->Session);
    return 1;
  }
  Loop(run.get());
  for (auto& r : run->Runs) EndOutput(run.get(), r.get());
  run->Runs.clear();
  fflush(stdout);
  CloseEglDisplay(&run->Egl);
  CloseWaylandSession(&run->Session);
  if (QuitRequested() && run->Code == 0) return QuitExitCode();
  return run->Code;
}
