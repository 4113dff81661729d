#include "platform/posix/system/bounded_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system/host_hooks.h"

namespace {

// Each read asks for at most this much, so a stop signal is seen soon even
// on a slow file system.
constexpr size_t Chunk = size_t{256} << 10;
// Leaves room for the byte past the limit that tells a file grew.
constexpr size_t HighestLimit = SIZE_MAX / 2;

struct Growing {
  uint8_t* Bytes = nullptr;
  size_t Used = 0;
  size_t Capacity = 0;
};

bool Reserve(Growing* buffer, size_t capacity) {
  void* moved = std::realloc(buffer->Bytes, capacity ? capacity : 1);
  if (!moved) {
    errno = ENOMEM;
    return false;
  }
  buffer->Bytes = static_cast<uint8_t*>(moved);
  buffer->Capacity = capacity;
  return true;
}

// Room for a file that keeps growing: doubled, never past one byte beyond
// the limit.
size_t NextCapacity(size_t capacity, size_t limit) {
  const size_t step = capacity < Chunk ? Chunk : capacity;
  return capacity + step > limit + 1 ? limit + 1 : capacity + step;
}

FileRead ReadToEnd(int fd, size_t limit, size_t expected, Growing* buffer) {
  // One byte more than the file should hold, so that the read meeting the
  // end also tells whether the file grew meanwhile.
  if (!Reserve(buffer, expected + 1)) return FileRead::Unreadable;
  for (bool first = true;; first = false) {
    if (!first && HostInterrupted()) return FileRead::Stopped;
    if (buffer->Used == buffer->Capacity &&
        !Reserve(buffer, NextCapacity(buffer->Capacity, limit))) {
      return FileRead::Unreadable;
    }
    const size_t room = buffer->Capacity - buffer->Used;
    const ssize_t got = read(fd, buffer->Bytes + buffer->Used, room < Chunk ? room : Chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FileRead::Unreadable;
    if (got == 0) return buffer->Used < expected ? FileRead::Shrank : FileRead::Read;
    buffer->Used += static_cast<size_t>(got);
    if (buffer->Used > limit) return FileRead::TooLarge;
  }
}

// What fstat says counts: the name may have changed hands since it was
// looked at. Reads block again as usual once the file is known to be regular.
FileRead CheckOpened(int fd, struct stat* info) {
  if (fstat(fd, info) != 0) return FileRead::Unreadable;
  if (!S_ISREG(info->st_mode)) return FileRead::NotRegular;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return FileRead::Unreadable;
  return FileRead::Read;
}

}  // namespace

const char* FileReadText(FileRead result) {
  switch (result) {
    case FileRead::Read: return "read";
    case FileRead::Missing: return "no such file";
    case FileRead::NotRegular: return "not a regular file";
    case FileRead::Unreadable: return "cannot be read";
    case FileRead::Shrank: return "it shrank while it was read";
    case FileRead::TooLarge: return "too large";
    case FileRead::Stopped: return "the reading was stopped";
  }
  return "cannot be read";
}

int OpenRegularFile(const char* path, FileRead* result, struct stat* info, int extraFlags) {
  *result = FileRead::Missing;
  if (!path || !*path) return -1;
  // A device is not even opened when its name tells what it is: opening
  // one may act (a tape rewinds, a watchdog starts).
  if (stat(path, info) == 0 && !S_ISREG(info->st_mode)) {
    *result = FileRead::NotRegular;
    return -1;
  }
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
  if (fd < 0) {
    *result = errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    return -1;
  }
  *result = CheckOpened(fd, info);
  if (*result != FileRead::Read) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

FileRead ReadOpenFile(int fd, size_t limit, uint8_t** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  struct stat info;
  if (fstat(fd, &info) != 0) return FileRead::Unreadable;
  if (!S_ISREG(info.st_mode)) return FileRead::NotRegular;
  if (limit > HighestLimit) limit = HighestLimit;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const uint64_t expected =
      at >= 0 && info.st_size > at ? static_cast<uint64_t>(info.st_size - at) : 0;
  if (expected > limit) return FileRead::TooLarge;
  Growing buffer;
  const FileRead result = ReadToEnd(fd, limit, static_cast<size_t>(expected), &buffer);
  if (result != FileRead::Read || buffer.Used == 0) {
    const int error = errno;
    std::free(buffer.Bytes);
    errno = error;
    return result;
  }
  *data = buffer.Bytes;
  *size = buffer.Used;
  return FileRead::Read;
}

FileRead ReadBoundedFile(const char* path, size_t limit, uint8_t** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  FileRead result;
  struct stat info;
  const int fd = OpenRegularFile(path, &result, &info);
  if (fd < 0) return result;
  result = ReadOpenFile(fd, limit, data, size);
  const int error = errno;
  close(fd);
  errno = error;
  return result;
}

FileRead ReadBoundedText(const std::string& path, size_t limit, std::string* text) {
  text->clear();
  uint8_t* data = nullptr;
  size_t size = 0;
  const FileRead result = ReadBoundedFile(path.c_str(), limit, &data, &size);
  if (result == FileRead::Read) text->assign(reinterpret_cast<const char*>(data), size);
  std::free(data);
  return result;
}

FileRead ReadFileStart(const char* path, uint8_t* buffer, size_t capacity, size_t* got) {
  *got = 0;
  FileRead result;
  struct stat info;
  const int fd = OpenRegularFile(path, &result, &info);
  if (fd < 0) return result;
  while (*got < capacity) {
    const ssize_t n = read(fd, buffer + *got, capacity - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = FileRead::Unreadable;
    if (n <= 0) break;
    *got += static_cast<size_t>(n);
  }
  close(fd);
  return result;
}
