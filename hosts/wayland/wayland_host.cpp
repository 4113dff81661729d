#include "hosts/wayland/wayland_host.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/common/host_hooks.h"
#include "hosts/common/quit_request.h"
#include "hosts/wayland/output_saver.h"
#include "hosts/wayland/wayland_session.h"

namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}

// Child: a connection of its own, the output at the same place in its list.
int RunChild(const ModuleApi& api, const HostOptions& options, size_t index) {
  // The saver must not outlive its parent (killed by the idle daemon, say).
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  WaylandSession session;
  std::string error;
  if (!OpenWaylandSession(&session, &error)) {
    if (QuitRequested()) return QuitExitCode();
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  const WaylandOutput* output = index < session.Outputs.size() ? session.Outputs[index] : nullptr;
  const int code = RunOnOutput(api, options, &session, output);
  CloseWaylandSession(&session);
  return code;
}

// Waits for the first child to end, then ends the others; a SIGTERM to this
// process goes on to every child. Returns the first child's exit code.
int SuperviseChildren(std::vector<pid_t> children) {
  int code = -1;
  bool forwarded = false;
  while (!children.empty()) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0 && errno != EINTR) break;
    if (done > 0) {
      children.erase(std::remove(children.begin(), children.end(), done), children.end());
      if (code < 0) code = ExitCodeOf(status);
    }
    if ((code >= 0 || QuitRequested()) && !forwarded) {
      for (pid_t child : children) kill(child, SIGTERM);
      forwarded = true;
    }
  }
  return code < 0 ? 0 : code;
}

}  // namespace

int RunWaylandHost(const ModuleApi& api, const HostOptions& options) {
  // The saver covers every output: a box would sit unseen beneath it.
  SetNoMessageBoxes();
  WaylandSession session;
  std::string error;
  if (!OpenWaylandSession(&session, &error)) {
    if (QuitRequested()) return QuitExitCode();
    fprintf(stderr, "gossamire: %s\n", error.c_str());
    return 1;
  }
  const size_t outputs = session.Outputs.size();
  if (outputs <= 1) {
    const int code = RunOnOutput(api, options, &session, outputs ? session.Outputs[0] : nullptr);
    CloseWaylandSession(&session);
    return code;
  }
  // Each child connects anew: a Wayland connection cannot be shared across fork.
  CloseWaylandSession(&session);
  fflush(stdout);
  fflush(stderr);
  std::vector<pid_t> children;
  for (size_t i = 0; i < outputs; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      const int code = RunChild(api, options, i);
      fflush(nullptr);
      _exit(code);
    }
    if (child < 0) {
      fprintf(stderr, "gossamire: cannot start the saver for output %zu\n", i + 1);
      break;
    }
    children.push_back(child);
  }
  return SuperviseChildren(children);
}
