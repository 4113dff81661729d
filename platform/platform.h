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
// Default folder of backdrop pictures, ending with the separator: the
// user's pictures folder.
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
// Copies the data of a value into data[limit] and its length into *length.
// False when the value is missing or its data are longer than limit.
bool PlatformRegistryQueryValue(PlatformRegistryKey* key, const char* name, void* data,
                                uint32_t limit, uint32_t* length);
// Sets a 4-byte REG_DWORD value.
bool PlatformRegistrySetDword(PlatformRegistryKey* key, const char* name, uint32_t value);
// Sets a REG_SZ value whose data are the characters without the terminating zero.
bool PlatformRegistrySetString(PlatformRegistryKey* key, const char* name, const char* text);
// Closes a key (Linux: writes what was set); null is allowed.
void PlatformRegistryClose(PlatformRegistryKey* key);

// ---- Settings dialog --------------------------------------------------------
// Shows the settings dialog (template 2003, driven by SettingsDialogProc)
// modally and returns when it has closed. Windows takes the template from the
// resources of the instance and makes the parent window its owner. Linux
// builds the same dialog with GTK, centred on the screen, and only tells
// standard error when no display can be opened.
void PlatformRunSettingsDialog(uintptr_t parent, uintptr_t instance);

#endif
