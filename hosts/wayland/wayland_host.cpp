#include "hosts/wayland/wayland_host.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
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

// How long the children have to end after SIGTERM before they are killed: a
// child that ignores it (or hangs) must not keep the supervisor for ever.
constexpr int StopGraceMs = 3000;
// How often the supervisor looks at its children and for a stop signal.
constexpr int SuperviseTickMs = 50;

void Nap(int ms) {
  timespec wait{0, static_cast<long>(ms) * 1000 * 1000};
  nanosleep(&wait, nullptr);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}

// Child: a connection of its own, the output at the same place in its list.
int RunChild(const ModuleApi& api, const HostOptions& options, size_t index, pid_t parent) {
  // The saver must not outlive its parent (killed by the idle daemon, say).
  // A parent that died before the request took effect sent no signal: this
  // child has been handed to another process already.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;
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

// Kills and reaps the children still running.
void KillChildren(const std::vector<pid_t>& children) {
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

// Waits for the first child to end, then ends the others; a SIGTERM to this
// process goes on to every child, and those still there StopGraceMs later
// are killed. Returns the exit code of the first child that ended by itself.
int SuperviseChildren(std::vector<pid_t> children) {
  int code = -1;
  int graceLeftMs = -1;  // counting down once SIGTERM went on
  while (!children.empty()) {
    int status = 0;
    // Polled: a signal that comes just before a blocking wait would be missed.
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done < 0 && errno != EINTR) break;
    if (done > 0) {
      children.erase(std::remove(children.begin(), children.end(), done), children.end());
      if (code < 0) code = ExitCodeOf(status);
      continue;
    }
    if ((code >= 0 || QuitRequested()) && graceLeftMs < 0) {
      for (pid_t child : children) kill(child, SIGTERM);
      graceLeftMs = StopGraceMs;
    }
    if (graceLeftMs == 0) {
      KillChildren(children);
      break;
    }
    Nap(SuperviseTickMs);
    if (graceLeftMs > 0) graceLeftMs = std::max(0, graceLeftMs - SuperviseTickMs);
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
  // Inherited as ignored, SIGCHLD would have the kernel reap the children
  // unseen: the first to end could not end the others.
  signal(SIGCHLD, SIG_DFL);
  const pid_t parent = getpid();
  std::vector<pid_t> children;
  for (size_t i = 0; i < outputs; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      const int code = RunChild(api, options, i, parent);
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
