// The platform's message services for fuzzing and corpus replay: a reader's
// message or a fatal error must neither show a box nor end the run, so they
// are counted and dropped. Linked as an object in place of the backend's.
#include "platform/platform.h"

namespace {
int Messages = 0;
int QuitRequests = 0;
}  // namespace

void PlatformMessageBox(const char* text, const char* caption) {
  // Touch both strings so a dangling or unterminated message is caught.
  for (const char* p = text; *p; ++p) {}
  for (const char* p = caption; *p; ++p) {}
  ++Messages;
}

void PlatformPostQuit(int) { ++QuitRequests; }
