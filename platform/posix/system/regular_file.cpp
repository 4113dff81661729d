// A species file as a stream: opened by the same rules as every other read
// (regular files only, never waited on).
#include "platform/platform.h"

#include <unistd.h>

#include "platform/posix/system/bounded_file.h"

std::FILE* PlatformOpenRegularFile(const char* path) {
  FileRead result;
  struct stat info;
  const int fd = OpenRegularFile(path, &result, &info);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}
