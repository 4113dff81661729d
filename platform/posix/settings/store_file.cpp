#include "platform/posix/settings/store_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoreRead ReadStoreFile(const std::string& path, std::string* text) {
  text->clear();
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? StoreRead::Missing : StoreRead::Unreadable;
  struct stat info;
  StoreRead result = StoreRead::Read;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) > StoreSizeLimit) {
    result = StoreRead::Unreadable;
  } else {
    text->reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      // A file that grows while it is read is held to the same limit.
      if (got < 0 || text->size() + static_cast<size_t>(got) > StoreSizeLimit) {
        result = StoreRead::Unreadable;
        break;
      }
      text->append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (result != StoreRead::Read) text->clear();
  return result;
}
