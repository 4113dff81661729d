#include "hosts/quit_request.h"

namespace {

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

bool QuitRequested() { return Requested; }

int32_t QuitExitCode() { return ExitCode; }
