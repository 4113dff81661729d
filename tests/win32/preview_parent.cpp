// The control panel's part in a preview, run under Wine: makes a magenta
// window, starts "Gossamire.scr /p HWND" for it, waits until the saver's
// child window is there, says so with the file "ready", waits for the file
// "release" (the test has looked at the screen), destroys its window and
// waits for the saver to end, printing its exit status.
//   preview_parent.exe <Gossamire.scr> <folder for the two files>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: preview_parent <Gossamire.scr> <folder>\n");
    return 2;
  }
  const std::string folder = argv[2];
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  windowClass.lpszClassName = "PreviewParent";
  RegisterClassA(&windowClass);
  HWND parent = CreateWindowExA(0, "PreviewParent", "Preview parent", WS_POPUP | WS_VISIBLE, 100,
                                100, 320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!parent) {
    std::printf("cannot make the parent window\n");
    return 1;
  }
  char command[1024];
  std::snprintf(command, sizeof command, "\"%s\" /p %llu", argv[1],
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("cannot start %s\n", command);
    return 1;
  }
  std::printf("started %s\n", command);

  HWND child = nullptr;
  for (int i = 0; i < 600 && !child; ++i) {
    Pump();
    child = GetWindow(parent, GW_CHILD);
    if (!child) Sleep(50);
  }
  if (!child) {
    std::printf("the saver made no child window\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  RECT area;
  GetClientRect(child, &area);
  std::printf("child window %ldx%ld\n", area.right, area.bottom);
  std::fflush(stdout);
  CloseHandle(CreateFileA((folder + "\\ready").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          0, nullptr));
  for (int i = 0; i < 1800 && !Exists(folder + "\\release"); ++i) {
    Pump();
    Sleep(50);
  }

  DestroyWindow(parent);
  DWORD waited = WAIT_TIMEOUT;
  for (int i = 0; i < 600 && waited == WAIT_TIMEOUT; ++i) {
    Pump();
    waited = WaitForSingleObject(process.hProcess, 50);
  }
  if (waited != WAIT_OBJECT_0) {
    std::printf("the saver did not end with its parent window\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("the saver ended with its parent window, status %lu\n", status);
  return status == 0 ? 0 : 1;
}
