// Whole-file reading and writing for the tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
bool WriteWholeFile(const std::string& path, const uint8_t* data, std::size_t size);

// Writes a temporary file beside path and renames it over path once it is
// whole and closed: a write that fails leaves whatever was at path as it
// was, and no partial file behind. On failure *why says what went wrong.
bool ReplaceWholeFile(const std::string& path, const uint8_t* data, std::size_t size,
                      std::string* why);
