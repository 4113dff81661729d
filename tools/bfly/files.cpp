#include "tools/bfly/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system/bounded_file.h"

namespace {

// Tries this many names for the temporary file before giving up: another
// writer would have to hold them all.
constexpr int kTemporaryNames = 100;

// "FOLDER/.NAME.PID-N.part" beside "FOLDER/NAME": the same file system, so
// the rename is atomic, and hidden from the species lists (only *.bfly).
std::string TemporaryName(const std::string& path, int attempt) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) +
         ".part";
}

// Creates a fresh temporary file beside path (never one that exists), with
// the mode a new file gets; its descriptor, or -1.
int CreateTemporary(const std::string& path, std::string* temporary) {
  for (int attempt = 1; attempt <= kTemporaryNames; ++attempt) {
    *temporary = TemporaryName(path, attempt);
    const int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// A file replaced keeps its permissions, as it did when written in place.
void KeepMode(int fd, const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // Only a regular file, opened without blocking: a pipe or a device named
  // on the command line would hold the tool or fill its memory. Nothing a
  // ".bfly" file can hold is larger than the format's 32-bit length.
  bytes->clear();
  uint8_t* data = nullptr;
  std::size_t size = 0;
  const bool read = ReadBoundedFile(path.c_str(), INT32_MAX, &data, &size) == FileRead::Read;
  if (read) bytes->assign(data, data + size);
  std::free(data);
  return read;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

bool ReplaceWholeFile(const std::string& path, const uint8_t* data, std::size_t size,
                      std::string* why) {
  std::string temporary;
  const int fd = CreateTemporary(path, &temporary);
  if (fd < 0) {
    *why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  KeepMode(fd, path);
  const bool written = WriteAll(fd, data, size);
  const int writeError = errno;
  const bool closed = close(fd) == 0;
  if (written && closed && rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int error = !written ? writeError : errno;
  unlink(temporary.c_str());
  *why = "cannot write " + path + ": " + std::strerror(error);
  return false;
}
