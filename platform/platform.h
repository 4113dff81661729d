// The seam between the portable module and the operating system.
//
// Every OS service the module uses is declared here and nowhere else; each
// backend (platform/posix/, platform/win32/) implements all of it for its OS.
// Portable code includes this header and never an OS header. Every service is
// called on the host's thread only.
#ifndef GOSSAMIRE_PLATFORM_PLATFORM_H
#define GOSSAMIRE_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>

// ---- Clock --------------------------------------------------------------
// Milliseconds from an arbitrary start, monotonic, wrapping at 2^32
// (the multimedia timer's clock on Windows).
uint32_t PlatformMilliseconds();

// ---- Messages and quitting ------------------------------------------------
// Shows a modal box with the text, the caption and an OK button, owned by no
// window, and returns when it is closed. On Linux the message also goes to
// standard error, and the box appears only when a display is available.
void PlatformMessageBox(const char* text, const char* caption);

// Asks the host's message loop to end with the exit code once the current
// call into the module has returned (PostQuitMessage on Windows).
void PlatformPostQuit(int exitCode);

// ---- Backdrop: saver window, screen, wallpaper and pictures ---------------
// Bitmaps here are 32 bits a pixel with rows bottom-up (memory row 0 is the
// picture's bottom row) and each pixel in memory order blue, green, red and a
// fourth byte left undefined: the layout of a Windows device-independent
// bitmap section. A window is the host's saver window, EngineInfo.Window: an
// HWND on Windows, an X11 window id on Linux; 0 means none.

// Writes the window's rectangle in screen coordinates; false when there is no
// such window or no display.
bool PlatformGetWindowRect(uintptr_t window, int32_t* left, int32_t* top, int32_t* right,
                           int32_t* bottom);
// Moves the window's top-left corner to (x, y) and gives it the size; with
// repaint the window is asked to redraw itself.
void PlatformMoveWindow(uintptr_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool repaint);
// Asks the desktop and every window to repaint what they show.
void PlatformRepaintDesktop();
// Blocks the calling thread for the given time.
void PlatformSleep(uint32_t milliseconds);

struct PlatformBitmap;
// Frees a bitmap and its pixels; null is allowed.
void PlatformDeleteBitmap(PlatformBitmap* bitmap);

// The whole screen as the desktop shows it (Windows: the desktop window's
// device context; Linux: the X root window).
struct PlatformScreen;
// Opens the screen and writes its size; null when there is none (Linux: no
// X display).
PlatformScreen* PlatformOpenScreen(int32_t* width, int32_t* height);
// Copies the whole screen into a new width x height bitmap, rows and columns
// dropped or repeated (never blended) to fit, the screen's top row last in
// memory. Writes the pixel memory into *bits; null when the bitmap cannot be
// made or the screen cannot be read.
PlatformBitmap* PlatformStretchScreen(PlatformScreen* screen, int32_t width, int32_t height,
                                      uint8_t** bits);
// Closes the screen; null is allowed.
void PlatformCloseScreen(PlatformScreen* screen);

// Writes the file name of the picture the desktop environment shows as its
// wallpaper into buffer[260] when the wallpaper store has none (Linux: GNOME's
// or Xfce's own setting). False when there is none, when it is not a local
// picture file or when its name does not fit; Windows has no such second
// place and always answers false.
bool PlatformDesktopWallpaper(char* buffer);

// A decoded picture file.
struct PlatformPicture;
// Decodes the picture file at path; null when it is not a picture that can
// be decoded (or cannot be read).
PlatformPicture* PlatformLoadPicture(const char* path);
// Writes the picture's size in HIMETRIC units (0.01 mm).
void PlatformMeasurePicture(const PlatformPicture* picture, int32_t* himetricWidth,
                            int32_t* himetricHeight);
// Renders the whole picture upright and scaled into a new width x height
// bitmap. Writes the pixel memory into *bits; null on failure.
PlatformBitmap* PlatformRenderPicture(PlatformPicture* picture, int32_t himetricWidth,
                                      int32_t himetricHeight, int32_t width, int32_t height,
                                      uint8_t** bits);
// Gives the picture back; null is allowed.
void PlatformReleasePicture(PlatformPicture* picture);

#endif
