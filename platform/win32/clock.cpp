/*
 * Millisecond ticks from the multimedia timer, wrapping to zero after about 49.7 days.
 */
#include "platform/platform.h"

#include "platform/win32/windows_lean.h"

#include <mmsystem.h>

uint32_t PlatformMilliseconds() { return timeGetTime(); }
