// The user's wallpaper file name.
#include <cstring>

#include "backdrop/backdrop.h"
#include "platform/platform.h"

bool ReadWallpaperPath(char* buffer) {
  PlatformRegistryKey* key = PlatformRegistryOpenForRead("Control Panel\\Desktop");
  if (key) {
    // At most 259 bytes, and always a terminating zero after them: the store
    // need not keep one with the value.
    uint32_t length = 0;
    const bool found = PlatformRegistryQueryString(key, "Wallpaper", buffer, 259, &length);
    PlatformRegistryClose(key);
    if (found) {
      buffer[length < 259 ? length : 259] = '\0';
      return true;
    }
  }
  // No value in the store: the desktop environment's own setting, where the
  // platform has one.
  return PlatformDesktopWallpaper(buffer);
}
