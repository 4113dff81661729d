// The Truevision TGA layout of the data files' textures, shared by the
// reader, the writer and the tests' fixtures: an 18-byte header (no
// identification field, no colour map, zero origin), then the pixels as blue,
// green, red (, alpha), stored or in run-length packets.
#ifndef GOSSAMIRE_FORMATS_TGA_FORMAT_H
#define GOSSAMIRE_FORMATS_TGA_FORMAT_H

#include <cstdint>

constexpr uint32_t TgaHeaderSize = 18;
// The first 12 bytes are all zero but the image type; the last 6 (the info)
// hold the size, the depth and the image descriptor.
constexpr uint32_t TgaFileHeaderSize = 12;
constexpr uint32_t TgaInfoSize = 6;
constexpr uint32_t TgaTypeAt = 2;
constexpr uint32_t TgaWidthAt = 12;
constexpr uint32_t TgaHeightAt = 14;
constexpr uint32_t TgaBitsAt = 16;
constexpr uint32_t TgaDescriptorAt = 17;

constexpr uint8_t TgaTypeUncompressed = 2;
constexpr uint8_t TgaTypeRunLength = 10;

// The descriptor's low bits count the alpha bits; its origin bits are ignored.
constexpr uint8_t TgaAlphaBitsMask = 0x0F;

// The largest width or height the format can store.
constexpr uint32_t TgaLargestSide = 65535;

// A packet header's top bit marks a run of one pixel value; its low 7 bits
// hold the pixel count less one, so a packet carries at most 128 pixels.
constexpr uint8_t TgaRunPacketBit = 0x80;
constexpr uint32_t TgaLargestPacket = 128;

#endif
