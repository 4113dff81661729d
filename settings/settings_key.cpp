/*
 * Opens one registry key at a time and moves numbers and texts between its values and the program.
 * An open call leaves the handle in SettingsKey, the reads and writes after it use that handle,
 * and CloseSettingsKey clears it. With no key open, reads give the caller's fallback and writes do
 * nothing, so a caller may go on after a failed open.
 */
#include "settings/settings_key.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "settings/settings.h"

PlatformRegistryKey* SettingsKey = nullptr;

namespace {

constexpr uint32_t StringLimit = 259;  // bytes; the destination holds one more for the zero

// Software\Marrowfen\<name>; false when it does not fit 260 bytes.
bool FormatKeyPath(const char* name, char* path) {
  const int length = std::snprintf(path, 260, SettingsKeyFormat, name);
  return length >= 0 && length < 260;
}

bool OpenSettingsKey(const char* name, bool forWrite) {
  // An earlier handle is closed before it is replaced, and SettingsKey is already null if the path
  // turns out not to fit.
  CloseSettingsKey();
  char path[260];
  if (!FormatKeyPath(name, path)) return false;
  SettingsKey = forWrite ? PlatformRegistryCreateForWrite(path) : PlatformRegistryOpenForRead(path);
  return SettingsKey != nullptr;
}

}  // namespace

bool OpenSettingsKeyForRead(const char* name) { return OpenSettingsKey(name, false); }

bool OpenSettingsKeyForWrite(const char* name) { return OpenSettingsKey(name, true); }

int32_t ReadDwordValue(const char* name, int32_t fallback) {
  unsigned char data[4];
  uint32_t length = 0;
  if (!SettingsKey || !PlatformRegistryQueryValue(SettingsKey, name, data, sizeof data, &length) ||
      length != sizeof data) {
    return fallback;
  }
  // The lowest byte comes first: 4B 00 00 00 gives 75, and FF FF FF FF gives -1.
  const uint32_t number = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                          uint32_t{data[3]} << 24;
  return static_cast<int32_t>(number);
}

void ReadStringValue(const char* name, const char* fallback, char* destination) {
  char text[StringLimit + 1];
  uint32_t length = 0;
  if (SettingsKey && PlatformRegistryQueryString(SettingsKey, name, text, StringLimit, &length)) {
    text[length] = '\0';  // the text ends at its first zero or after the last byte
  } else {
    std::snprintf(text, sizeof text, "%s", fallback);
  }
  // Copies the text and its zero; the bytes of destination after them keep their old contents.
  std::memcpy(destination, text, std::strlen(text) + 1);
}

void WriteDwordValue(const char* name, int32_t number) {
  if (SettingsKey) PlatformRegistrySetDword(SettingsKey, name, static_cast<uint32_t>(number));
}

void WriteStringValue(const char* name, const char* text) {
  if (SettingsKey) PlatformRegistrySetString(SettingsKey, name, text);
}

void CloseSettingsKey() {
  PlatformRegistryClose(SettingsKey);
  SettingsKey = nullptr;
}
