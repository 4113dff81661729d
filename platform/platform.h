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
#include <cstdio>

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

// ---- File search ----------------------------------------------------------
// Lists the entries of a folder whose names match a pattern of '*' (any run
// of characters) and '?' (any one character), compared without regard to
// letter case, the way the Windows file search matches "*.jpg" ("*.*" matches
// every name). Every kind of entry is listed. The folder ends with the path
// separator (or is empty for the current directory); it and the pattern must
// fit together in 260 bytes with the terminating zero, and entries whose name
// joined to the folder would not fit are left out, so every listed name can
// be opened through a 260-byte path. Linux lists the names in byte order, so
// every listing of an unchanged folder gives the same order; Windows gives
// the order of FindFirstFileA / FindNextFileA.
struct PlatformFileSearch;

// Starts a listing. Writes the first matching name (at most 259 bytes and a
// zero) into name[260] and returns the open search, or returns null when
// nothing matches or the folder cannot be listed.
PlatformFileSearch* PlatformFindFirstFile(const char* folder, const char* pattern, char* name);
// Writes the next matching name into name[260]; false when there is none.
bool PlatformFindNextFile(PlatformFileSearch* search, char* name);
// Ends a listing; null is allowed.
void PlatformFindClose(PlatformFileSearch* search);
// Lists the folder once for count patterns (1 to 32): every entry that
// matches any of them, in the order a listing for one of them gives, with a
// bit set in *matched for each pattern it matches (bit i for patterns[i]).
// A pattern that does not fit with the folder matches nothing. Null when
// nothing matches. PlatformFindNextFile and PlatformFindClose take the
// search too.
PlatformFileSearch* PlatformFindFirstFileOf(const char* folder, const char* const* patterns,
                                            int count, char* name, uint32_t* matched);
// Writes the next entry's name into name[260] and its patterns into *matched;
// false when there is none.
bool PlatformFindNextFileOf(PlatformFileSearch* search, char* name, uint32_t* matched);

// ---- Files ----------------------------------------------------------------
// Opens a regular file for reading as raw bytes; null when it cannot be
// opened or is anything else: a FIFO, a device or a folder named like a data
// file must neither block the opening nor be read. Close with std::fclose.
std::FILE* PlatformOpenRegularFile(const char* path);

// ---- Current directory and folders ----------------------------------------
// Makes the folder the process's current directory; false when it cannot.
bool PlatformSetCurrentDirectory(const char* folder);
// Writes the process's current directory into buffer[size]; false (and an
// empty buffer) when it does not fit or cannot be had.
bool PlatformGetCurrentDirectory(char* buffer, size_t size);
// The separator that ends every folder the module stores: '\' on Windows,
// '/' on Linux.
char PlatformPathSeparator();
// Default folder of the butterfly data files, ending with the separator: the
// data folder shipped with the program.
const char* PlatformDefaultDataFolder();
// Default folder of backdrop pictures, ending with the separator. Windows:
// the system's wallpaper folder. Linux: the first that holds pictures of
// the user's pictures folder, the system's wallpapers and the pictures
// shipped with the program (else the user's pictures folder).
const char* PlatformDefaultPictureFolder();

// ---- Registry -------------------------------------------------------------
// Keys under HKEY_CURRENT_USER. Windows uses its registry; Linux keeps a
// per-user text file in the registry editor's export format (REGEDIT4).
struct PlatformRegistryKey;

// Opens an existing sub-key of HKEY_CURRENT_USER for reading; null when it
// does not exist or cannot be opened.
PlatformRegistryKey* PlatformRegistryOpenForRead(const char* subKey);
// Opens a sub-key of HKEY_CURRENT_USER for writing, creating it if missing;
// null on failure.
PlatformRegistryKey* PlatformRegistryCreateForWrite(const char* subKey);
// Copies the data of a value, as the system keeps them, into data[limit] and
// their length into *length. False when the value is missing or its data are
// longer than limit. A string's data end with the terminating zero the system
// stores after its characters, so a 4-character string is 5 bytes and never
// reads as a 4-byte number.
bool PlatformRegistryQueryValue(PlatformRegistryKey* key, const char* name, void* data,
                                uint32_t limit, uint32_t* length);
// The same for a value read as text: a string's data are its characters, and
// the terminating zero stored after them is not counted (nor is it for limit).
bool PlatformRegistryQueryString(PlatformRegistryKey* key, const char* name, char* text,
                                 uint32_t limit, uint32_t* length);
// Sets a 4-byte REG_DWORD value.
bool PlatformRegistrySetDword(PlatformRegistryKey* key, const char* name, uint32_t value);
// Sets a REG_SZ value whose data are the characters without the terminating zero.
bool PlatformRegistrySetString(PlatformRegistryKey* key, const char* name, const char* text);
// Closes a key (Linux: writes what was set); null is allowed.
void PlatformRegistryClose(PlatformRegistryKey* key);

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
// repaint the window is asked to redraw itself. True when the window moved.
// Linux leaves a window the host did not create where it is: the one
// XScreenSaver gave the process (XSCREENSAVER_WINDOW), or one that another
// program named to the host.
bool PlatformMoveWindow(uintptr_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool repaint);
// Asks the desktop and every window to repaint what they show (Linux: not
// under XScreenSaver, whose window covers the desktop).
void PlatformRepaintDesktop();
// Blocks the calling thread for the given time (Linux: less when the host
// has caught a stop signal meanwhile).
void PlatformSleep(uint32_t milliseconds);

struct PlatformBitmap;
// Frees a bitmap and its pixels; null is allowed.
void PlatformDeleteBitmap(PlatformBitmap* bitmap);

// The whole screen as the desktop shows it (Windows: the desktop window's
// device context; Linux: the X root window, or under XScreenSaver the picture
// xscreensaver-getimage gives: the desktop as it was before the screen
// blanked, or what the user's XScreenSaver image settings choose).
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
// bitmap (Linux: sides of at most 65,535, 64 Mi pixels in all). Writes the
// pixel memory into *bits; null on failure.
PlatformBitmap* PlatformRenderPicture(PlatformPicture* picture, int32_t himetricWidth,
                                      int32_t himetricHeight, int32_t width, int32_t height,
                                      uint8_t** bits);
// Gives the picture back; null is allowed.
void PlatformReleasePicture(PlatformPicture* picture);

// ---- Settings dialog --------------------------------------------------------
struct SettingsDialogParts;  // platform/dialog_controls.h

// Shows the settings dialog (template 2003, driven by parts.Procedure)
// modally and returns when it has closed. Windows takes the template from the
// resources of the instance and makes the parent window its owner. Linux
// builds the same dialog with GTK from parts.Controls, centred on the screen,
// and only tells standard error when no display can be opened.
void PlatformRunSettingsDialog(uintptr_t parent, uintptr_t instance,
                               const SettingsDialogParts& parts);

#endif
