// Paints a known pattern over the whole screen, as a Windows desktop would
// show it: red top left, green top right, blue bottom left, yellow bottom
// right. Ends when the file named by its argument appears. It sees the
// screen in real pixels, as the desktop does on a scaled display.
//   pattern_window.exe <stop file>
#include <windows.h>

namespace {

const char* StopFile = nullptr;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      const LONG cx = area.right / 2, cy = area.bottom / 2;
      const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                   RGB(255, 255, 0)};
      const RECT quadrants[4] = {{0, 0, cx, cy},
                                 {cx, 0, area.right, cy},
                                 {0, cy, cx, area.bottom},
                                 {cx, cy, area.right, area.bottom}};
      for (int i = 0; i < 4; ++i) {
        HBRUSH brush = CreateSolidBrush(colours[i]);
        FillRect(dc, &quadrants[i], brush);
        DeleteObject(brush);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      if (GetFileAttributesA(StopFile) != INVALID_FILE_ATTRIBUTES) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  StopFile = commandLine;
  SetProcessDPIAware();
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "QuadrantPattern";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "QuadrantPattern", "Quadrant pattern", WS_POPUP | WS_VISIBLE,
                                0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, 100, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
