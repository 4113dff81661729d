// <windows.h> for the Win32 backend, without the rarely used parts and
// without the min/max macros.
#ifndef GOSSAMIRE_PLATFORM_WIN32_WINDOWS_LEAN_H
#define GOSSAMIRE_PLATFORM_WIN32_WINDOWS_LEAN_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif
