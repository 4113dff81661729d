#include "hosts/wayland/output_saver.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "hosts/frame_driver.h"
#include "hosts/quit_request.h"
#include "hosts/wayland/input_watch.h"
#include "hosts/wayland/saver_surface.h"
#include "platform/posix/screen_sources.h"

namespace {

// Waits up to timeoutMs for events and dispatches them; false when the
// connection broke. A signal cuts the wait short.
bool DispatchFor(wl_display* display, int timeoutMs) {
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  if (wl_display_flush(display) < 0) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fd{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) > 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

struct Run {
  SaverSurface Saver;
  InputWatch Input;
  FrameDriver Driver;
  bool Broken = false;
};

// Whether the saver must stop, saying why on standard output.
bool MustEnd(const Run& r) {
  const char* why = nullptr;
  if (r.Input.Ended) why = r.Input.Ended;
  else if (r.Saver.Closed) why = "closed by the compositor";
  else if (r.Broken) why = "the Wayland connection broke";
  if (why) printf("gossamire: ended by %s\n", why);
  return why || QuitRequested();
}

void Loop(Run* r, const HostOptions& options, wl_display* display) {
  // Set-up turns with nothing shown: a screen grab in set-up sees the desktop.
  while (!r->Driver.SetupDone) {
    if (!DispatchFor(display, 0)) r->Broken = true;
    if (MustEnd(*r) || !RunSetupTurn(&r->Driver)) return;
  }
  double previous = WallClockSeconds();
  while (!MustEnd(*r)) {
    if (!r->Saver.FrameDue) {
      if (!DispatchFor(display, 100)) r->Broken = true;
      continue;
    }
    if (r->Saver.Resized) {
      r->Saver.Resized = false;
      ApplySaverSize(&r->Saver);
      SendEngineInfo(r->Driver, r->Saver.Width, r->Saver.Height, 0);
    }
    const double now = WallClockSeconds();
    const double step = options.FixedStep ? options.Step : now - previous;
    previous = now;
    if (!RunFrame(&r->Driver, step)) return;
    if (!PresentSaverFrame(&r->Saver)) r->Broken = true;
    const long drawn = static_cast<long>(r->Driver.Stats.CpuMilliseconds.size());
    if (options.Frames && drawn >= options.Frames) return;
    if (!DispatchFor(display, 0)) r->Broken = true;
  }
}

}  // namespace

int RunOnOutput(const ModuleApi& api, const HostOptions& options, WaylandSession* session,
                const WaylandOutput* output) {
  // The module's screen grab reads the output this saver covers.
  setenv(WaylandOutputVariable, output ? output->Name.c_str() : "", 1);
  Run r;
  std::string error;
  if (!OpenSaverSurface(session, output ? output->Handle : nullptr, DefaultWindowWidth,
                        DefaultWindowHeight, &r.Saver, &error)) {
    fprintf(stderr, "gossamire: no Wayland surface: %s\n", error.c_str());
    return 1;
  }
  WatchInput(session->Seat, &r.Input);
  r.Driver.Api = &api;
  SendEngineInfo(r.Driver, r.Saver.Width, r.Saver.Height, 0);
  Loop(&r, options, session->Display);
  const int code = FinishRun(&r.Driver);
  StopWatchingInput(&r.Input);
  CloseSaverSurface(&r.Saver);
  return code;
}
