// The registry of the current user through the Windows registry API.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

HKEY AsHandle(PlatformRegistryKey* key) { return reinterpret_cast<HKEY>(key); }
PlatformRegistryKey* AsKey(HKEY handle) { return reinterpret_cast<PlatformRegistryKey*>(handle); }
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Reads a value whole. As text, a string's terminating zero is dropped: the
// system stores one even when it was given without one (RegSetValueExA
// counts the zero that follows the characters), so a string of exactly limit
// characters comes back one byte longer. As data, the zero stays, as the
// registry's own query gives it.
bool Query(PlatformRegistryKey* key, const char* name, void* data, uint32_t limit,
           uint32_t* length, bool asText) {
  if (!key) return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(AsHandle(key), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  const bool dropZero = asText && IsText(type);
  if (size > limit + (dropZero ? 1u : 0u)) return false;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size + 1]);
  if (!buffer) return false;
  DWORD got = size + 1;
  if (RegQueryValueExA(AsHandle(key), name, nullptr, &type, buffer.get(), &got) !=
      ERROR_SUCCESS) {
    return false;  // changed in between
  }
  if (dropZero && got > 0 && buffer[got - 1] == 0) --got;
  if (got > limit) return false;
  std::memcpy(data, buffer.get(), got);
  *length = got;
  return true;
}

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
  return Query(key, name, data, limit, length, false);
}

bool PlatformRegistryQueryString(PlatformRegistryKey* key, const char* name, char* text,
                                 uint32_t limit, uint32_t* length) {
  return Query(key, name, text, limit, length, true);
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
