// The library's load-time entry point: nothing to set up or release, since
// every process-wide variable starts with its static initial value.
#include "platform/win32/windows_lean.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
