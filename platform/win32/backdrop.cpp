// The saver window, the desktop grab and picture decoding through the window
// manager, GDI and the OLE picture service.
#include "platform/platform.h"

#include "platform/win32/windows_lean.h"

#include <ole2.h>
#include <olectl.h>

#include <new>

struct PlatformBitmap {
  HDC MemoryDC = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
};

struct PlatformScreen {
  HWND Desktop = nullptr;
  HDC DC = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct PlatformPicture {
  IPicture* Picture = nullptr;
  bool ComStarted = false;
};

namespace {

HWND AsWindow(uintptr_t window) { return reinterpret_cast<HWND>(window); }

// A bitmap section (bottom-up, 32 bits a pixel, system RGB colours) selected
// into a new memory context compatible with reference (null: the screen).
PlatformBitmap* NewBitmapSection(HDC reference, int32_t width, int32_t height, uint8_t** bits) {
  if (width < 1 || height < 1) return nullptr;
  auto* bitmap = new (std::nothrow) PlatformBitmap;
  if (!bitmap) return nullptr;
  bitmap->MemoryDC = CreateCompatibleDC(reference);
  BITMAPINFO info;
  ZeroMemory(&info, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: rows run bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  if (bitmap->MemoryDC) {
    bitmap->Bitmap =
        CreateDIBSection(bitmap->MemoryDC, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  }
  if (!bitmap->Bitmap || !memory) {
    PlatformDeleteBitmap(bitmap);
    return nullptr;
  }
  bitmap->Previous = SelectObject(bitmap->MemoryDC, bitmap->Bitmap);
  *bits = static_cast<uint8_t*>(memory);
  return bitmap;
}

}  // namespace

bool PlatformGetWindowRect(uintptr_t window, int32_t* left, int32_t* top, int32_t* right,
                           int32_t* bottom) {
  RECT rect;
  if (window == 0 || !GetWindowRect(AsWindow(window), &rect)) return false;
  *left = rect.left;
  *top = rect.top;
  *right = rect.right;
  *bottom = rect.bottom;
  return true;
}

bool PlatformMoveWindow(uintptr_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool repaint) {
  if (window == 0) return false;
  return MoveWindow(AsWindow(window), x, y, width, height, repaint ? TRUE : FALSE) != FALSE;
}

void PlatformRepaintDesktop() { InvalidateRect(nullptr, nullptr, TRUE); }

void PlatformSleep(uint32_t milliseconds) { Sleep(milliseconds); }

void PlatformDeleteBitmap(PlatformBitmap* bitmap) {
  if (!bitmap) return;
  if (bitmap->MemoryDC && bitmap->Previous) SelectObject(bitmap->MemoryDC, bitmap->Previous);
  if (bitmap->Bitmap) DeleteObject(bitmap->Bitmap);
  if (bitmap->MemoryDC) DeleteDC(bitmap->MemoryDC);
  delete bitmap;
}

PlatformScreen* PlatformOpenScreen(int32_t* width, int32_t* height) {
  auto* screen = new (std::nothrow) PlatformScreen;
  if (!screen) return nullptr;
  screen->Desktop = GetDesktopWindow();
  RECT rect;
  ZeroMemory(&rect, sizeof rect);
  GetWindowRect(screen->Desktop, &rect);
  // The desktop lies at (0, 0): its right and bottom are the screen's size.
  screen->Width = rect.right;
  screen->Height = rect.bottom;
  screen->DC = GetWindowDC(screen->Desktop);
  if (!screen->DC) {
    delete screen;
    return nullptr;
  }
  *width = screen->Width;
  *height = screen->Height;
  return screen;
}

PlatformBitmap* PlatformStretchScreen(PlatformScreen* screen, int32_t width, int32_t height,
                                      uint8_t** bits) {
  if (!screen) return nullptr;
  PlatformBitmap* bitmap = NewBitmapSection(screen->DC, width, height, bits);
  if (!bitmap) return nullptr;
  // Rows and columns are dropped or repeated, not blended.
  SetStretchBltMode(bitmap->MemoryDC, COLORONCOLOR);
  StretchBlt(bitmap->MemoryDC, 0, 0, width, height, screen->DC, 0, 0, screen->Width,
             screen->Height, SRCCOPY);
  GdiFlush();
  return bitmap;
}

void PlatformCloseScreen(PlatformScreen* screen) {
  if (!screen) return;
  if (screen->DC) ReleaseDC(screen->Desktop, screen->DC);
  delete screen;
}

bool PlatformDesktopWallpaper(char* buffer) {
  // The registry's "Wallpaper" value is the only place Windows keeps it.
  (void)buffer;
  return false;
}

PlatformPicture* PlatformLoadPicture(const char* path) {
  if (!path) return nullptr;
  WCHAR widePath[260];
  // A name that does not fit 260 wide characters is refused, not cut.
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, 260) == 0) return nullptr;
  auto* picture = new (std::nothrow) PlatformPicture;
  if (!picture) return nullptr;
  // OLE's picture service needs COM on this thread; the host may have started it.
  picture->ComStarted = SUCCEEDED(CoInitialize(nullptr));
  void* loaded = nullptr;
  const HRESULT result = OleLoadPicturePath(widePath, nullptr, 0, 0, IID_IPicture, &loaded);
  picture->Picture = static_cast<IPicture*>(loaded);
  if (FAILED(result) || !picture->Picture) {
    PlatformReleasePicture(picture);
    return nullptr;
  }
  return picture;
}

void PlatformMeasurePicture(const PlatformPicture* picture, int32_t* himetricWidth,
                            int32_t* himetricHeight) {
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture->Picture->get_Width(&width);
  picture->Picture->get_Height(&height);
  *himetricWidth = width;
  *himetricHeight = height;
}

PlatformBitmap* PlatformRenderPicture(PlatformPicture* picture, int32_t himetricWidth,
                                      int32_t himetricHeight, int32_t width, int32_t height,
                                      uint8_t** bits) {
  if (!picture || !picture->Picture) return nullptr;
  PlatformBitmap* bitmap = NewBitmapSection(nullptr, width, height, bits);
  if (!bitmap) return nullptr;
  // HIMETRIC's y axis points up: starting at the top edge with a negative
  // height draws the picture upright.
  picture->Picture->Render(bitmap->MemoryDC, 0, 0, width, height, 0, himetricHeight,
                           himetricWidth, -himetricHeight, nullptr);
  GdiFlush();
  return bitmap;
}

void PlatformReleasePicture(PlatformPicture* picture) {
  if (!picture) return;
  if (picture->Picture) picture->Picture->Release();
  if (picture->ComStarted) CoUninitialize();
  delete picture;
}
