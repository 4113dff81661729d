// The registry of the current user through the Windows registry API.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace {

HKEY AsHandle(PlatformRegistryKey* key) { return reinterpret_cast<HKEY>(key); }
PlatformRegistryKey* AsKey(HKEY handle) { return reinterpret_cast<PlatformRegistryKey*>(handle); }

}  // namespace

PlatformRegistryKey* PlatformRegistryOpenForRead(const char* subKey) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return nullptr;
  }
  return AsKey(handle);
}

PlatformRegistryKey* PlatformRegistryCreateForWrite(const char* subKey) {
  HKEY handle = nullptr;
  char emptyClass[] = "";
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, emptyClass, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return AsKey(handle);
}

bool PlatformRegistryQueryValue(PlatformRegistryKey* key, const char* name, void* data,
                                uint32_t limit, uint32_t* length) {
  if (!key) return false;
  DWORD size = limit;
  if (RegQueryValueExA(AsHandle(key), name, nullptr, nullptr, static_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return false;  // missing, or longer than the limit (ERROR_MORE_DATA)
  }
  *length = size;
  return true;
}

bool PlatformRegistrySetDword(PlatformRegistryKey* key, const char* name, uint32_t value) {
  if (!key) return false;
  const DWORD data = value;
  return RegSetValueExA(AsHandle(key), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

bool PlatformRegistrySetString(PlatformRegistryKey* key, const char* name, const char* text) {
  if (!key) return false;
  return RegSetValueExA(AsHandle(key), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
}

void PlatformRegistryClose(PlatformRegistryKey* key) {
  if (key) RegCloseKey(AsHandle(key));
}
