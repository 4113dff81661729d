// The current directory, the path separator and the default folders.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

bool PlatformSetCurrentDirectory(const char* folder) {
  return SetCurrentDirectoryA(folder) != 0;
}

bool PlatformGetCurrentDirectory(char* buffer, size_t size) {
  if (size == 0) return false;
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
  // A result of size or more is the length the buffer would need.
  if (length == 0 || length >= size) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

char PlatformPathSeparator() { return '\\'; }

const char* PlatformDefaultDataFolder() {
  return "c:\\Program Files\\Marrowfen\\Gossamire\\BFlyData\\";
}

const char* PlatformDefaultPictureFolder() { return "C:\\WINDOWS\\Web\\Wallpaper\\"; }
