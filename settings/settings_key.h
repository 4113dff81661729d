// Reading and writing the values of the settings key: one process-wide open
// key, open only between an open operation and CloseSettingsKey.
#ifndef GOSSAMIRE_SETTINGS_SETTINGS_KEY_H
#define GOSSAMIRE_SETTINGS_SETTINGS_KEY_H

#include <cstdint>

struct PlatformRegistryKey;
extern PlatformRegistryKey* SettingsKey;

// Opens Software\Marrowfen\<name> under HKEY_CURRENT_USER for reading.
bool OpenSettingsKeyForRead(const char* name);
// The same key, created when missing, for writing.
bool OpenSettingsKeyForWrite(const char* name);
// The value's first 4 bytes as a signed number; the default when the key is
// not open or the value is missing or not exactly 4 bytes long.
int32_t ReadDwordValue(const char* name, int32_t fallback);
// Copies the value's text (up to its first zero byte) into destination[260],
// or the default text when the key is not open or the value is missing or
// longer than 259 bytes.
void ReadStringValue(const char* name, const char* fallback, char* destination);
// Writes a 4-byte REG_DWORD.
void WriteDwordValue(const char* name, int32_t number);
// Writes a REG_SZ of the text's characters without the terminating zero.
void WriteStringValue(const char* name, const char* text);
// Closes SettingsKey when it is open.
void CloseSettingsKey();

#endif
