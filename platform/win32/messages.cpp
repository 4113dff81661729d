// Message boxes and quit requests through the window manager.
#include "platform/platform.h"

#include "platform/win32/windows_lean.h"

void PlatformMessageBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

void PlatformPostQuit(int exitCode) { PostQuitMessage(exitCode); }
