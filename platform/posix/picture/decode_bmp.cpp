// Windows and OS/2 bitmaps: 1, 4 and 8 bits through a colour table, 16, 24
// and 32 bits direct, uncompressed (BI_RGB) or with channel masks
// (BI_BITFIELDS), bottom-up or top-down. Every offset and count is checked
// against the bytes there before it is used.
#include <cstring>

#include "platform/posix/picture/decoders.h"

namespace {

constexpr size_t FileHeaderBytes = 14;
constexpr uint32_t CoreHeaderBytes = 12;  // OS/2 1.x: 16-bit sides, 3-byte colours
constexpr uint32_t InfoHeaderBytes = 40;  // Windows 3 and every later version
constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiBitfields = 3;
constexpr uint32_t BiAlphaBitfields = 6;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One channel's mask: the value (pixel & mask) >> Shift runs 0..Max.
struct Channel {
  uint32_t Mask = 0, Shift = 0, Max = 0;
};

Channel ChannelOf(uint32_t mask) {
  Channel c;
  c.Mask = mask;
  if (!mask) return c;
  while (!((mask >> c.Shift) & 1)) ++c.Shift;
  c.Max = mask >> c.Shift;
  return c;
}

uint8_t Extract(const Channel& c, uint32_t pixel, uint8_t absent) {
  if (!c.Mask) return absent;
  const uint64_t v = (pixel & c.Mask) >> c.Shift;
  return static_cast<uint8_t>((v * 255 + c.Max / 2) / c.Max);
}

struct Layout {
  uint32_t HeaderBytes = 0;
  int64_t Width = 0, Height = 0;  // Height < 0: rows run top-down
  uint32_t Bits = 0, Compression = BiRgb, ColoursUsed = 0;
  Channel Red, Green, Blue, Alpha;
  size_t TableAt = 0;  // where the colour table, if any, starts
};

bool ReadHeader(const uint8_t* data, size_t size, Layout* l) {
  if (size < FileHeaderBytes + 4) return false;
  const uint8_t* h = data + FileHeaderBytes;
  l->HeaderBytes = U32(h);
  if (l->HeaderBytes != CoreHeaderBytes && l->HeaderBytes < InfoHeaderBytes) return false;
  if (l->HeaderBytes > size - FileHeaderBytes) return false;
  l->TableAt = FileHeaderBytes + l->HeaderBytes;
  if (l->HeaderBytes == CoreHeaderBytes) {
    l->Width = U16(h + 4);
    l->Height = U16(h + 6);
    l->Bits = U16(h + 10);
    if (U16(h + 8) != 1) return false;
  } else {
    l->Width = static_cast<int32_t>(U32(h + 4));
    l->Height = static_cast<int32_t>(U32(h + 8));
    l->Bits = U16(h + 14);
    l->Compression = U32(h + 16);
    l->ColoursUsed = U32(h + 32);
    if (U16(h + 12) != 1) return false;
  }
  uint32_t masks[4] = {0, 0, 0, 0};
  if (l->Compression == BiBitfields || l->Compression == BiAlphaBitfields) {
    // Masks sit in the later headers; after a Windows 3 header they follow it.
    const size_t at = FileHeaderBytes + InfoHeaderBytes;
    const size_t count = l->Compression == BiAlphaBitfields ? 4 : 3;
    if (at + count * 4 > size) return false;
    if (l->HeaderBytes == InfoHeaderBytes) l->TableAt += count * 4;
    for (size_t i = 0; i < count; ++i) masks[i] = U32(data + at + i * 4);
    // Headers from the 56-byte one on hold an alpha mask too.
    if (l->HeaderBytes >= InfoHeaderBytes + 16) masks[3] = U32(data + at + 12);
  } else if (l->Compression == BiRgb && l->Bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (l->Compression == BiRgb && l->Bits >= 24) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    // The fourth byte of a 32-bit pixel is taken as alpha, unless it is 0
    // all over (then the bitmap is opaque; see DecodeBmp).
    if (l->Bits == 32) masks[3] = 0xFF000000u;
  } else if (l->Compression != BiRgb) {
    return false;  // run-length, JPEG and PNG bitmaps are not read
  }
  if (l->Compression != BiRgb && l->Bits != 16 && l->Bits != 32) return false;
  l->Red = ChannelOf(masks[0]);
  l->Green = ChannelOf(masks[1]);
  l->Blue = ChannelOf(masks[2]);
  l->Alpha = ChannelOf(masks[3]);
  return true;
}

// The colour table as RGBA; entries past its end stay opaque black.
bool ReadTable(const uint8_t* data, size_t pixelsAt, const Layout& l, uint8_t table[256][4]) {
  for (int i = 0; i < 256; ++i) table[i][0] = table[i][1] = table[i][2] = 0, table[i][3] = 255;
  const size_t entryBytes = l.HeaderBytes == CoreHeaderBytes ? 3 : 4;
  if (pixelsAt < l.TableAt) return false;
  size_t count = (pixelsAt - l.TableAt) / entryBytes;
  const size_t declared = l.ColoursUsed ? l.ColoursUsed : size_t{1} << l.Bits;
  if (count > declared) count = declared;
  if (count > 256) count = 256;
  if (count == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + l.TableAt + i * entryBytes;
    table[i][0] = e[2];
    table[i][1] = e[1];
    table[i][2] = e[0];
  }
  return true;
}

void ReadRow(const uint8_t* in, const Layout& l, const uint8_t table[256][4], uint8_t* out,
             uint32_t width, bool* anyAlpha) {
  for (uint32_t x = 0; x < width; ++x, out += 4) {
    if (l.Bits <= 8) {
      const size_t bit = static_cast<size_t>(x) * l.Bits;
      const unsigned index = (in[bit / 8] >> (8 - l.Bits - bit % 8)) & ((1u << l.Bits) - 1);
      std::memcpy(out, table[index], 4);
      continue;
    }
    const uint8_t* p = in + static_cast<size_t>(x) * (l.Bits / 8);
    const uint32_t pixel = l.Bits == 16 ? U16(p) : l.Bits == 24 ? U16(p) | (p[2] << 16) : U32(p);
    out[0] = Extract(l.Red, pixel, 0);
    out[1] = Extract(l.Green, pixel, 0);
    out[2] = Extract(l.Blue, pixel, 0);
    out[3] = Extract(l.Alpha, pixel, 255);
    if (out[3]) *anyAlpha = true;
  }
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture) {
  Layout l;
  if (!ReadHeader(data, size, &l)) return false;
  if (l.Bits != 1 && l.Bits != 4 && l.Bits != 8 && l.Bits != 16 && l.Bits != 24 && l.Bits != 32) {
    return false;
  }
  const bool topDown = l.Height < 0;
  const uint64_t width = l.Width > 0 ? static_cast<uint64_t>(l.Width) : 0;
  const uint64_t height = static_cast<uint64_t>(topDown ? -l.Height : l.Height);
  // Once the sides are within the limits, no byte count below can overflow.
  if (!PictureFits(width, height, maxPixels)) return false;
  const uint64_t rowBytes = (width * l.Bits + 7) / 8;
  const uint64_t stride = (width * l.Bits + 31) / 32 * 4;
  const size_t pixelsAt = U32(data + 10);
  // The last row may lack its padding.
  if (pixelsAt > size || stride * (height - 1) + rowBytes > size - pixelsAt) {
    return false;
  }
  uint8_t table[256][4] = {};
  if (l.Bits <= 8 && !ReadTable(data, pixelsAt, l, table)) return false;
  if (!NewPicturePixels(width, height, maxPixels, picture)) return false;
  bool anyAlpha = false;
  for (uint64_t row = 0; row < height; ++row) {
    const uint64_t y = topDown ? row : height - 1 - row;
    ReadRow(data + pixelsAt + row * stride, l, table, picture->Rgba + y * width * 4,
            picture->Width, &anyAlpha);
  }
  if (l.Alpha.Mask && !anyAlpha) {
    for (uint64_t i = 3; i < width * height * 4; i += 4) picture->Rgba[i] = 255;
  }
  return true;
}
