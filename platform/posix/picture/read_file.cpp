#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/picture/picture_decode.h"

bool ReadPictureDescriptor(int fd, uint8_t** data, size_t* size, size_t maxBytes) {
  *data = nullptr;
  *size = 0;
  struct stat info;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<uint64_t>(info.st_size) <= maxBytes) {
    length = static_cast<size_t>(info.st_size);
    bytes = static_cast<uint8_t*>(std::malloc(length));
  }
  // A file that shrinks while it is read fails; one that grows is cut at
  // the size it had, which the picture's own checks then judge.
  size_t got = 0;
  while (bytes && got < length) {
    const ssize_t n = read(fd, bytes + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (!bytes || got != length) {
    std::free(bytes);
    return false;
  }
  *data = bytes;
  *size = length;
  return true;
}

bool ReadPictureFile(const char* path, uint8_t** data, size_t* size, size_t maxBytes) {
  *data = nullptr;
  *size = 0;
  if (!path || !*path) return false;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = ReadPictureDescriptor(fd, data, size, maxBytes);
  close(fd);
  return read;
}
