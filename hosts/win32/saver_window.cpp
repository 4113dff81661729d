#include "hosts/win32/saver_window.h"

#include <cstdlib>

namespace {

const char ClassName[] = "GossamireSaverWindow";
const char MessageCaption[] = "Gossamire";

// The cursor must move further than this from where it was first seen: the
// first reports after the window appears, and a mouse's jitter, are no move.
constexpr LONG MouseSlack = 4;

SaverWindow* StateOf(HWND hwnd) {
  return reinterpret_cast<SaverWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void EndByUser(SaverWindow& w) {
  if (w.Ending) return;
  w.Ending = true;
  PostMessageA(w.Handle, WM_CLOSE, 0, 0);
}

// Screen coordinates: a window moved under a still cursor changes the
// client coordinates of its mouse reports, not these.
void MouseMoved(SaverWindow& w) {
  POINT now;
  if (!GetCursorPos(&now)) return;
  if (!w.HaveCursor) {
    w.FirstCursor = now;
    w.HaveCursor = true;
    return;
  }
  if (std::labs(now.x - w.FirstCursor.x) > MouseSlack ||
      std::labs(now.y - w.FirstCursor.y) > MouseSlack) {
    EndByUser(w);
  }
}

// Full screen only: what ends the saver, and the cursor.
bool FullScreenMessage(SaverWindow& w, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result) {
  *result = 0;
  // Hidden for the module's message box, which asks the program to quit once
  // it is closed: until then nothing here ends the saver (hiding the window
  // may itself deactivate the program for a moment).
  if (w.SteppedAside) return false;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      EndByUser(w);
      return true;
    case WM_MOUSEMOVE:
      MouseMoved(w);
      return true;
    case WM_ACTIVATEAPP:
      if (!wParam) EndByUser(w);
      return true;
    case WM_ACTIVATE:
      // A window of this thread taking over (the module's message box) would
      // be hidden behind the topmost saver, and the input that closes it
      // would end the saver too: step aside for it.
      if (LOWORD(wParam) == WA_INACTIVE && lParam &&
          GetWindowThreadProcessId(reinterpret_cast<HWND>(lParam), nullptr) ==
              GetCurrentThreadId()) {
        w.SteppedAside = true;
        ShowWindow(w.Handle, SW_HIDE);
      }
      return true;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      *result = TRUE;
      return true;
    case WM_SYSCOMMAND:
      // Already the screensaver: not another one on top.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return true;
      return false;
    default:
      return false;
  }
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  SaverWindow* w = StateOf(hwnd);
  if (!w) return DefWindowProcA(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  if (w->FullScreen && FullScreenMessage(*w, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SIZE:
      w->Width = LOWORD(lParam);
      w->Height = HIWORD(lParam);
      w->Resized = true;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every frame paints the whole area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_DESTROY:
      // Also when a preview's parent goes: its children go with it.
      w->Handle = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void ShowFailure(const char* text) {
  MessageBoxA(nullptr, text, MessageCaption, MB_OK | MB_ICONERROR);
}

bool RegisterSaverClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  // Each window keeps its device context: the GL context is bound to it.
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = ClassName;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool MakeContext(SaverWindow& w) {
  w.DC = GetDC(w.Handle);
  if (!w.DC) return false;
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(w.DC, &format);
  if (chosen == 0 || !SetPixelFormat(w.DC, chosen, &format)) return false;
  w.Context = wglCreateContext(w.DC);
  return w.Context && wglMakeCurrent(w.DC, w.Context);
}

}  // namespace

bool OpenSaverWindow(SaverWindow& w, HINSTANCE instance, HWND parent) {
  if (!RegisterSaverClass(instance)) {
    ShowFailure("The screensaver's window class cannot be registered.");
    return false;
  }
  w.Parent = parent;
  w.FullScreen = parent == nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD extendedStyle = 0;
  if (w.FullScreen) {
    // The virtual screen: every monitor, whose origin need not be (0, 0).
    x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    style |= WS_POPUP;
    extendedStyle |= WS_EX_TOPMOST;
  } else {
    RECT area;
    if (!GetClientRect(parent, &area)) return false;  // the parent is already gone
    width = area.right;
    height = area.bottom;
    style |= WS_CHILD;
  }
  w.Width = width;
  w.Height = height;
  w.Handle = CreateWindowExA(extendedStyle, ClassName, "Gossamire", style, x, y, width, height,
                             parent, nullptr, instance, &w);
  if (!w.Handle) {
    if (w.FullScreen) ShowFailure("The screensaver's window cannot be created.");
    return false;
  }
  if (!MakeContext(w)) {
    ShowFailure("OpenGL cannot draw in the screensaver's window.");
    CloseSaverWindow(w);
    return false;
  }
  if (w.FullScreen) {
    // Keys go to the focus window; a bare popup need not get it by itself.
    SetForegroundWindow(w.Handle);
    SetFocus(w.Handle);
    ShowCursor(FALSE);
  }
  w.Resized = false;
  return true;
}

void CloseSaverWindow(SaverWindow& w) {
  if (w.Context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(w.Context);
    w.Context = nullptr;
  }
  if (w.Handle && IsWindow(w.Handle)) {
    if (w.DC) ReleaseDC(w.Handle, w.DC);
    DestroyWindow(w.Handle);
  }
  w.DC = nullptr;
  w.Handle = nullptr;
}
