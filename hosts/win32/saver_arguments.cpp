/*
 * Turns a screensaver command line into a mode and a window handle. ParseSaverArguments reads the
 * switch letter, checks what follows it and leaves the number to ParseHandle; text that fits no
 * form returns with the mode still Invalid.
 */
#include "hosts/win32/saver_arguments.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipSpaces(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A decimal handle, then nothing but spaces. False for anything else, and for
// a number too large for a handle.
bool ParseHandle(const char* p, uintptr_t* handle) {
  p = SkipSpaces(p);
  if (*p < '0' || *p > '9') return false;
  uintptr_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const uintptr_t digit = static_cast<uintptr_t>(*p - '0');
    // Tested before multiplying, so value cannot wrap: with 32-bit handles, 429496729 accepts a
    // next digit 5 but not 6.
    if (value > (UINTPTR_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (*SkipSpaces(p) != '\0') return false;
  *handle = value;
  return true;
}

}  // namespace

SaverArguments ParseSaverArguments(const char* arguments) {
  SaverArguments result;
  const char* p = SkipSpaces(arguments ? arguments : "");
  if (*p == '\0') {
    result.Mode = SaverMode::Configure;
    return result;
  }
  if (*p != '/' && *p != '-') return result;
  const char letter = Lower(p[1]);
  // For a lone "/", rest stays on the terminator instead of passing it.
  const char* rest = p[1] == '\0' ? p + 1 : p + 2;
  // What follows the letter: nothing, or ":" or spaces and then a handle.
  const bool bare = *SkipSpaces(rest) == '\0';
  // Rejects longer words: "/screen" is not "/s".
  if (*rest != '\0' && *rest != ':' && !IsSpace(*rest)) return result;
  if (*rest == ':') ++rest;
  uintptr_t handle = 0;
  switch (letter) {
    case 's':
      if (bare) result.Mode = SaverMode::Saver;
      break;
    case 'c':
      if (bare) {
        result.Mode = SaverMode::Configure;
      } else if (ParseHandle(rest, &handle)) {
        result.Mode = SaverMode::Configure;
        result.Window = handle;
      }
      break;
    case 'p':
      // A preview needs a parent, so 0 is refused, while "/c:0" still configures, without an
      // owner.
      if (ParseHandle(rest, &handle) && handle != 0) {
        result.Mode = SaverMode::Preview;
        result.Window = handle;
      }
      break;
    default:
      break;
  }
  return result;
}
