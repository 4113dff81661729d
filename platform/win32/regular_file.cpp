// Regular files only: a name like a data file that opens a device, a pipe or
// a console is refused before anything is read from it.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include "platform/win32/windows_lean.h"

std::FILE* PlatformOpenRegularFile(const char* path) {
  if (!path) return nullptr;
  // FILE_FLAG_BACKUP_SEMANTICS would open a folder; without it a folder
  // fails here, and every other kind is told apart by its type.
  const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (!file) _close(fd);
  return file;
}
