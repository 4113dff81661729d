// Runs gossamire.dll's settings dialog for a probe: the DLL from the current
// folder, a thread timer every tick_ms so that watch sees WM_TIMER while the
// dialog's loop runs, and watch hooked into this thread's messages.
#pragma once

#include <windows.h>

#include <cstdio>

// False, after a line on stdout, when the DLL or its export is missing;
// otherwise *result is what DisplayDialog returned.
inline bool RunModuleDialog(UINT tickMs, HOOKPROC watch, int* result) {
  HMODULE module = LoadLibraryA("gossamire.dll");
  if (!module) {
    std::printf("cannot load gossamire.dll\n");
    return false;
  }
  using DisplayDialogFn = int(__cdecl*)(UINT_PTR, UINT_PTR, UINT);
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "DisplayDialog")));
  if (!displayDialog) {
    std::printf("no DisplayDialog\n");
    return false;
  }
  SetTimer(nullptr, 0, tickMs, nullptr);
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, watch, nullptr, GetCurrentThreadId());
  *result = displayDialog(0, reinterpret_cast<UINT_PTR>(module), 0);
  if (hook) UnhookWindowsHookEx(hook);
  return true;
}
