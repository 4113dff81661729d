#include "hosts/common/quit_request.h"

#include <signal.h>

#include <cstdio>

#include <type_traits>

#include "module/gossamire.h"

// The module calls these through the contract's types.
static_assert(std::is_same<decltype(&GossamireHostPostQuit), GossamireHostQuitHook>::value,
              "quit hook differs from the host contract");
static_assert(std::is_same<decltype(&GossamireHostInterrupted), GossamireHostFlagHook>::value,
              "interrupted hook differs from the host contract");

namespace {

volatile sig_atomic_t Interrupted = 0;

void OnInterrupt(int) { Interrupted = 1; }

// Set on the host's one thread (the module calls in from within an export).
bool Requested = false;
int32_t ExitCode = 0;

}  // namespace

extern "C" void GossamireHostPostQuit(int32_t exitCode) {
  // Like the thread's quit message: the first request decides the exit code.
  if (Requested) return;
  Requested = true;
  ExitCode = exitCode;
}

extern "C" int32_t GossamireHostInterrupted() { return Interrupted ? 1 : 0; }

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool QuitRequested() { return Requested || Interrupted; }

int32_t QuitExitCode() { return ExitCode; }

int RunExitCode(bool setupDone, int code) {
  if (setupDone || !Requested || code != 0) return code;
  fputs("gossamire: the module ended the run during its set-up\n", stderr);
  return 1;
}
