#include "files.h"

#include <cstdio>

#include "platform/platform.h"

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // Only a regular file, opened without blocking: a pipe or a device named
  // on the command line would hold the tool or fill its memory.
  std::FILE* f = PlatformOpenRegularFile(path.c_str());
  if (!f) return false;
  bytes->clear();
  uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}
