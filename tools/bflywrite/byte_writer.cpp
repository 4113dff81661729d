/*
 * Appends numbers, raw bytes and padded text to a byte vector, and overwrites numbers already in
 * it. Values are split by shifting, so the output is little-endian whatever the host's byte order.
 * The Put functions grow the vector; the Patch functions need their bytes to exist already and
 * check no bounds.
 */
#include "tools/bflywrite/byte_writer.h"

#include <cstring>

namespace bflywrite {

void PutU8(std::vector<uint8_t>* out, uint8_t v) { out->push_back(v); }

void PutU16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutI32(std::vector<uint8_t>* out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

void PutF32(std::vector<uint8_t>* out, float v) {
  uint32_t bits;
  // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000.
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}

void PutBytes(std::vector<uint8_t>* out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

void PutFixedString(std::vector<uint8_t>* out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    out->push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

void PatchU16(std::vector<uint8_t>* out, size_t offset, uint16_t v) {
  (*out)[offset] = static_cast<uint8_t>(v & 0xFF);
  (*out)[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void PatchU32(std::vector<uint8_t>* out, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace bflywrite
