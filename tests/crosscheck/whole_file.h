// Whole files in and out for the cross-checks: the inputs written for the
// third-party tools and the files they write back.
#ifndef GOSSAMIRE_TESTS_CROSSCHECK_WHOLE_FILE_H
#define GOSSAMIRE_TESTS_CROSSCHECK_WHOLE_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buffer[65536];
  std::size_t n;
  bytes->clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

#endif
