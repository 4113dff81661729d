// Gossamire.scr: the Windows screensaver program. Windows starts it with
// "/s" to run, "/p HWND" to preview inside the control panel's little
// screen, and "/c" (or nothing) for the settings; it drives gossamire.dll
// through its thirteen exports with the hosts' shared frame driver.
#include <windows.h>
#include <mmsystem.h>
#include <ole2.h>

#include "hosts/common/frame_driver.h"
#include "hosts/win32/frame_pacer.h"
#include "hosts/win32/saver_arguments.h"
#include "hosts/win32/saver_module.h"
#include "hosts/win32/saver_window.h"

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

// The quit message, once the loop has taken it from the queue: the module
// posts it on a fatal error, the saver's window when it ends.
bool QuitTaken = false;
int32_t QuitCode = 0;

bool QuitWasTaken() { return QuitTaken; }
int32_t QuitMessageCode() { return QuitCode; }

// The driver sees a quit only once this loop has taken the message, so every
// frame it starts runs UpdateStuff and DrawStuff both. No clocks: frames go
// untimed, as there is no console for the summary line.
FrameDriverHooks SaverDriverHooks() {
  FrameDriverHooks hooks;
  hooks.QuitRequested = QuitWasTaken;
  hooks.QuitExitCode = QuitMessageCode;
  return hooks;
}

void TellModuleTheArea(const FrameDriver& driver, const SaverWindow& window) {
  SendEngineInfo(driver, window.Width, window.Height,
                 reinterpret_cast<GossamireHandle>(window.Handle));
}

// Handles every waiting message; false once the loop is to end, with the
// quit message taken.
bool PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      QuitTaken = true;
      QuitCode = static_cast<int32_t>(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

// The saver, full screen (parent null) or as a preview in parent, until a
// quit message (from the window's end or the module's fatal error) or the
// preview's parent goes.
int RunSaver(const SaverModule& module, HINSTANCE instance, HWND parent) {
  SaverWindow window;
  if (!OpenSaverWindow(window, instance, parent)) return 1;
  FrameDriver driver;
  driver.Api = &module;
  driver.Hooks = SaverDriverHooks();
  TellModuleTheArea(driver, window);
  timeBeginPeriod(1);  // Sleep to the millisecond, for the frame cap
  double lastFrame = Seconds();
  while (PumpMessages()) {
    if (!window.Handle || (parent && !IsWindow(parent))) break;
    if (window.Resized) {
      window.Resized = false;
      TellModuleTheArea(driver, window);
    }
    if (!driver.SetupDone) {
      // One stage per turn, so the window keeps answering while data loads.
      if (!RunSetupTurn(&driver)) break;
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
    if (!RunFrame(&driver, now - lastFrame)) break;
    SwapBuffers(window.DC);
    lastFrame = now;
  }
  // The context is still current, even when the window has gone with its parent.
  const int exitCode = FinishRun(&driver);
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
