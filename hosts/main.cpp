// gossamire: loads the screensaver module and runs it in an X11 window or
// offscreen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/common/module_api.h"
#include "hosts/offscreen/offscreen_host.h"
#include "hosts/common/options.h"
#include "hosts/common/quit_request.h"
#include "hosts/wayland/layer_run.h"
#include "hosts/wayland/wayland_host.h"
#include "hosts/window/window_host.h"
#include "hosts/xscreensaver/xscreensaver_host.h"
#include "hosts/xscreensaver/xscreensaver_list.h"
#include "hosts/xscreensaver/xscreensaver_options.h"
#include "hosts/xscreensaver/xscreensaver_overlay.h"
#include "support/host_services/species_names.h"

namespace {

// An unset HOME and an empty one are refused alike, as an empty one would give the path
// /.xscreensaver. Only ListChange::Refused is a failure; any other outcome prints its message to
// stdout and gives exit code 0.
int AddToXScreenSaver() {
  const char* home = getenv("HOME");
  if (!home || !*home) {
    fputs("gossamire: HOME is not set: no ~/.xscreensaver to add Gossamire to\n", stderr);
    return 1;
  }
  std::string message;
  const ListChange change =
      AddToXScreenSaverFile(std::string(home) + "/.xscreensaver", XScreenSaverSystemDefaults,
                            &message);
  fprintf(change == ListChange::Refused ? stderr : stdout, "gossamire: %s\n", message.c_str());
  return change == ListChange::Refused ? 1 : 0;
}

// Runs the chosen mode with the command line's settings for this run.
int RunHost(const ModuleApi& api, const HostOptions& options) {
  int overlayStore = -1;
  std::string error;
  if (!ApplySettingsOverlay(options.Overlay, &overlayStore, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  // Each branch stores its code instead of returning it, so that RemoveSettingsOverlay gets the
  // overlayStore filled in above whichever mode ran.
  int code = 0;
  if (options.Mode == HostMode::Window) {
    code = RunWindowHost(api, options);
  } else if (options.Mode == HostMode::Wayland) {
    code = RunWaylandHost(api, options);
  } else if (options.Mode == HostMode::Layer) {
    code = RunLayerHost(options);
  } else {
    code = RunOffscreenHost(api, options);
  }
  RemoveSettingsOverlay(overlayStore);
  return code;
}

}  // namespace

// Handles the actions in order of what they need: help and the XScreenSaver entry return before
// the module is loaded, the settings dialog needs the module only, and a run needs everything.
// Exit code 2 stands for a command line that cannot be used, including a species that does not
// resolve; 1 for a failure after that.
int main(int argc, char** argv) {
  // XScreenSaver starts its display modes with options of their own.
  if (IsHackCommandLine(argc, argv, getenv("XSCREENSAVER_WINDOW"))) {
    return RunXScreenSaverHack(argc, argv);
  }
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  HostOptions options;
  std::string error;
  // A display variable that is set but empty counts as absent, the same as an unset one.
  if (!ParseHostOptions(argc, argv, display && *display, wayland && *wayland, &options, &error)) {
    fprintf(stderr, "gossamire: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options.Action == HostAction::Help) {
    fputs(HostUsage(), stdout);
    return 0;
  }
  if (options.Action == HostAction::AddToXScreenSaver) return AddToXScreenSaver();
  // A reference, not a copy: ResolveSpecies writes its result back into options.Overlay, which
  // RunHost later applies. An empty name and "random" are left as they are.
  std::string& species = options.Overlay.Species;
  if (options.Action == HostAction::Run && !species.empty() && species != "random" &&
      !ResolveSpecies(species, &species, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 2;
  }
  ModuleApi api;
  std::string path = options.ModulePath.empty() ? DefaultModulePath() : options.ModulePath;
  if (!LoadModuleApi(path, &api, &error)) {
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  if (options.Action == HostAction::Settings) {
    api.DisplayDialog(0, 0, 0);
    return 0;
  }
  // Before the announcement, which a supervisor may take as the sign that
  // SIGTERM now ends the run through EndStuff.
  InstallInterruptHandler();
  printf("gossamire: %s\n", DescribeModule(api).c_str());
  // Into a pipe stdout is block-buffered, so without the flush a supervisor would not see the line
  // while the run lasts.
  fflush(stdout);
  return RunHost(api, options);
}
