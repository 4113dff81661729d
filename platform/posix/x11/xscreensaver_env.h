// Running as an XScreenSaver display mode: XScreenSaver names the window the
// mode must draw on in the environment variable XSCREENSAVER_WINDOW.
#ifndef GOSSAMIRE_PLATFORM_POSIX_X11_XSCREENSAVER_ENV_H
#define GOSSAMIRE_PLATFORM_POSIX_X11_XSCREENSAVER_ENV_H

#include <cerrno>
#include <cstdlib>

// A window id as XScreenSaver writes it: hexadecimal with "0x", else decimal.
// False for anything else, zero included.
inline bool ParseXWindowId(const char* text, unsigned long* id) {
  if (!text) return false;
  int base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  if (*text < '0' || (*text > '9' && base == 10) ||
      (base == 16 && !((*text >= '0' && *text <= '9') || (*text >= 'a' && *text <= 'f') ||
                       (*text >= 'A' && *text <= 'F')))) {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, base);
  if (errno != 0 || *end != '\0' || value == 0 || value > 0xffffffffUL) return false;
  *id = value;
  return true;
}

// The window XScreenSaver gave this process; false when it runs on its own.
inline bool XScreenSaverWindow(unsigned long* id) {
  return ParseXWindowId(std::getenv("XSCREENSAVER_WINDOW"), id);
}

#endif
