// Gossamire.scr: the Windows screensaver program. Windows starts it with
// "/s" to run, "/p HWND" to preview inside the control panel's little
// screen, and "/c" (or nothing) for the settings; it drives gossamire.dll
// through its thirteen exports.
#include <GL/gl.h>
#include <ole2.h>

#include "hosts/win32/frame_pacer.h"
#include "hosts/win32/saver_arguments.h"
#include "hosts/win32/saver_module.h"
#include "hosts/win32/saver_window.h"
#include "platform/win32/windows_lean.h"

namespace {

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void TellModuleTheArea(const SaverModule& module, const SaverWindow& window) {
  module.SetEngineInfo(0, 0, 0, window.Width, window.Height, 0, 0,
                       reinterpret_cast<GossamireHandle>(window.Handle), 0);
}

// Handles every waiting message; false once the loop is to end, with the
// quit message's exit code in exitCode.
bool PumpMessages(int* exitCode) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      *exitCode = static_cast<int>(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

void DrawFrame(const SaverModule& module, const SaverWindow& window, double step) {
  module.UpdateStuff(step);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  module.DrawStuff();
  SwapBuffers(window.DC);
}

// The saver, full screen (parent null) or as a preview in parent, until a
// quit message (from the window's end or the module's fatal error) or the
// preview's parent goes.
int RunSaver(const SaverModule& module, HINSTANCE instance, HWND parent) {
  SaverWindow window;
  if (!OpenSaverWindow(window, instance, parent)) return 1;
  TellModuleTheArea(module, window);
  timeBeginPeriod(1);  // Sleep to the millisecond, for the frame cap
  int exitCode = 0;
  bool setUp = false;
  double lastFrame = Seconds();
  while (PumpMessages(&exitCode)) {
    if (!window.Handle || (parent && !IsWindow(parent))) break;
    if (window.Resized) {
      window.Resized = false;
      TellModuleTheArea(module, window);
    }
    if (!setUp) {
      // One stage per turn, so the window keeps answering while data loads.
      setUp = module.SetupStuff() != 0;
      lastFrame = Seconds();
      continue;
    }
    const uint32_t wait = MillisecondsToNextFrame(Seconds() - lastFrame);
    if (wait > 0) {
      // Woken early by input, which may end the saver.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
      continue;
    }
    const double now = Seconds();
    DrawFrame(module, window, now - lastFrame);
    lastFrame = now;
  }
  // The context is still current, even when the window has gone with its parent.
  module.EndStuff();
  timeEndPeriod(1);
  CloseSaverWindow(window);
  return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  RestrictDllSearch();  // before OLE or anything else loads a library
  const SaverArguments arguments = ParseSaverArguments(commandLine);
  if (arguments.Mode == SaverMode::Invalid) return 2;
  // The settings' folder browser and the pictures need COM on this thread.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  SaverModule module;
  int exitCode = 1;
  if (LoadSaverModule(module)) {
    const HWND window = reinterpret_cast<HWND>(arguments.Window);
    switch (arguments.Mode) {
      case SaverMode::Configure:
        module.DisplayDialog(arguments.Window, reinterpret_cast<GossamireHandle>(module.Library),
                             0);
        exitCode = 0;
        break;
      case SaverMode::Saver:
        exitCode = RunSaver(module, instance, nullptr);
        break;
      case SaverMode::Preview:
        exitCode = IsWindow(window) ? RunSaver(module, instance, window) : 1;
        break;
      case SaverMode::Invalid:
        break;
    }
    UnloadSaverModule(module);
  }
  if (ole) OleUninitialize();
  return exitCode;
}
