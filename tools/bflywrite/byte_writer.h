// Little-endian byte appending shared by the file writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bflywrite {

void PutU8(std::vector<uint8_t>* out, uint8_t v);
void PutU16(std::vector<uint8_t>* out, uint16_t v);
void PutU32(std::vector<uint8_t>* out, uint32_t v);
void PutI32(std::vector<uint8_t>* out, int32_t v);
void PutF32(std::vector<uint8_t>* out, float v);
void PutBytes(std::vector<uint8_t>* out, const void* data, size_t size);
// Writes text into a field of `size` bytes, zero padded. The caller makes sure
// it fits (a name of size - 1 characters keeps its terminating zero).
void PutFixedString(std::vector<uint8_t>* out, const std::string& text, size_t size);
// Overwrite 2 or 4 bytes at `offset` with v, little-endian.
void PatchU16(std::vector<uint8_t>* out, size_t offset, uint16_t v);
void PatchU32(std::vector<uint8_t>* out, size_t offset, uint32_t v);

}  // namespace bflywrite
