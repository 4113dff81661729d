// The window XScreenSaver names for a display mode, read as the Linux
// backend reads it, so that the host and the backend agree on which window
// is XScreenSaver's.
#ifndef GOSSAMIRE_SUPPORT_HOST_SERVICES_WINDOW_ID_H
#define GOSSAMIRE_SUPPORT_HOST_SERVICES_WINDOW_ID_H

// A window id as XScreenSaver writes it: hexadecimal with "0x", else decimal.
// False for anything else, zero and null included.
bool ParseWindowId(const char* text, unsigned long* id);

#endif
