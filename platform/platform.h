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

#endif
