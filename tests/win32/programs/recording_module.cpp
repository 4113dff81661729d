// A stand-in for gossamire.dll that writes every call the screensaver
// program makes into the file named by GOSSAMIRE_RECORD, one line each, so a
// test can check the program's calling order, time steps and GL context.
// Set-up completes on the third SetupStuff; after 90 frames the module asks
// to quit as the real one does after a fatal error.
#include <GL/gl.h>
#include <windows.h>

#include <cstdio>

#include "module/gossamire.h"

namespace {

std::FILE* Log = nullptr;
int SetupCalls = 0;
int Frames = 0;

void Record(const char* format, double a = 0, double b = 0) {
  if (!Log) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("GOSSAMIRE_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    Log = std::fopen(path, "w");
    if (!Log) return;
  }
  std::fprintf(Log, format, a, b);
  std::fputc('\n', Log);
  std::fflush(Log);
}

double Seconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

extern "C" {

GOSSAMIRE_API void SetEngineInfo(uint8_t, int32_t, int32_t, int32_t width, int32_t height, int32_t,
                                 uint32_t, GossamireHandle window, int32_t) {
  Record(window && IsWindow(reinterpret_cast<HWND>(window)) ? "SetEngineInfo %.0f %.0f window"
                                                              : "SetEngineInfo %.0f %.0f none",
         width, height);
}

GOSSAMIRE_API void SetModuleFont(const uint32_t*) {}

GOSSAMIRE_API uint8_t SetupStuff(void) {
  ++SetupCalls;
  Record("SetupStuff %.0f", SetupCalls);
  return SetupCalls >= 3 ? 1 : 0;
}

GOSSAMIRE_API uint8_t UpdateStuff(double step) {
  Record("UpdateStuff %.6f", step);
  return 1;
}

GOSSAMIRE_API void DrawStuff(void) {
  GLint depth = 0;
  GLboolean doubleBuffered = GL_FALSE;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  Record("DrawStuff %.6f depth=%.0f", Seconds(), depth);
  if (!wglGetCurrentContext() || !doubleBuffered) Record("DrawStuff without a double-buffered context");
  if (++Frames == 90) PostQuitMessage(0);
}

GOSSAMIRE_API void EndStuff(void) {
  Record(wglGetCurrentContext() ? "EndStuff context" : "EndStuff none");
}

GOSSAMIRE_API int32_t DisplayDialog(GossamireHandle, GossamireHandle, uint32_t) {
  Record("DisplayDialog");
  return 1;
}

GOSSAMIRE_API uint32_t GetModuleName(char* buffer) {
  buffer[0] = '\0';
  return 1;
}

GOSSAMIRE_API uint32_t GetRegistryPath(char* buffer) {
  buffer[0] = '\0';
  return 1;
}

GOSSAMIRE_API double GetModuleVersion(void) { return 1.0; }
GOSSAMIRE_API int32_t GetModuleType(void) { return 0; }
GOSSAMIRE_API int32_t GetModuleFlags(void) { return 1; }
GOSSAMIRE_API uint8_t HandleInteractiveStuff(void) { return 0; }

}  // extern "C"
