/*
 * Turns small pictures into file bytes and works out, beside them, the pixels a decoder should
 * give back. Most builders start from an indexed picture, which Expand turns into opaque RGBA, and
 * then change Expected wherever the layout alters colour or alpha. BMP bytes are laid out by hand,
 * while libpng and giflib send theirs through callbacks that append to the fixture's File. GIF
 * starts from a blank screen instead, JPEG draws its own quadrants, and WebP encodes the expected
 * pixels themselves.
 */
#include "tests/platform/posix/picture/fixtures.h"
#include "tests/support/jpeg_writer.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Low byte first, as BMP stores its numbers, whatever the host's byte order; bits above the
// sixteenth are dropped. 0x1234 becomes 34 12.
void Put16(Bytes* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

uint8_t Red(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
uint8_t Green(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Blue(uint32_t c) { return static_cast<uint8_t>(c); }

// All zero means transparent black, which GifFile relies on for the parts of the screen its image
// leaves uncovered.
Rgba Blank(uint32_t width, uint32_t height) {
  Rgba r;
  r.Width = width;
  r.Height = height;
  r.Pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  return r;
}

// The opaque RGBA of an indexed picture.
Rgba Expand(const Indexed& p) {
  Rgba r = Blank(p.Width, p.Height);
  for (size_t i = 0; i < p.Index.size(); ++i) {
    // Each index must be below the palette's size; nothing checks it here.
    const uint32_t c = p.Palette[p.Index[i]];
    uint8_t* o = &r.Pixels[i * 4];
    o[0] = Red(c), o[1] = Green(c), o[2] = Blue(c), o[3] = 255;
  }
  return r;
}

}  // namespace

Indexed MakeIndexed(uint32_t width, uint32_t height, int count, bool primariesOnly) {
  Indexed p;
  p.Width = width;
  p.Height = height;
  p.Count = count;
  for (uint32_t y = 0; y < height; ++y) {
    // Indices are stored in a byte, so count must lie between 1 and 256. With a count of 4, row 0
    // runs 0 1 2 3 and row 1 runs 3 0 1 2, so a skipped or swapped row shows.
    for (uint32_t x = 0; x < width; ++x) p.Index.push_back(static_cast<uint8_t>((x + 3 * y) % count));
  }
  for (int i = 0; i < count; ++i) {
    const uint32_t k = static_cast<uint32_t>(i);
    // Primaries take one bit of k per channel: k = 3 gives 0xFFFF00. Channels of only 0 or 255
    // survive 16-bit formats unharmed. In the other palette the multipliers are odd, so each
    // channel takes a different value for every k below 256; k = 0 gives 0x1150C8.
    p.Palette.push_back(primariesOnly ? ((k & 1) * 0xFF0000u) | ((k >> 1 & 1) * 0xFF00u) |
                                            ((k >> 2 & 1) * 0xFFu)
                                      : (((k * 53 + 17) & 255) << 16) |
                                            (((k * 97 + 80) & 255) << 8) | ((k * 31 + 200) & 255));
  }
  return p;
}

Indexed MakeHalves(uint32_t width, uint32_t height, bool across) {
  Indexed p;
  p.Width = width, p.Height = height, p.Count = 2, p.Palette = {0xFF0000, 0x0000FF};
  p.Index.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The comparison is stored as 0 or 1, the index itself. An odd side gives its extra pixel to
      // the second half, and a side of 1 is all index 1.
      p.Index[size_t{y} * width + x] = across ? x >= width / 2 : y >= height / 2;
    }
  }
  return p;
}

Fixture BmpFile(const Indexed& p, const BmpLayout& s) {
  Fixture f;
  f.Expected = Expand(p);
  const bool indexed = s.Bits <= 8;
  const int tableCount = indexed ? (s.TableCount < 0 ? 1 << s.Bits : s.TableCount) : 0;
  const bool core = s.HeaderBytes == 12;
  const bool masksAfter = s.Bitfields && s.HeaderBytes == 40;
  // A 40-byte header has no room for masks, so they follow it as 12 extra bytes and push the
  // colour table back; longer headers hold them inside.
  const uint32_t tableAt = 14 + s.HeaderBytes + (masksAfter ? 12 : 0);
  const uint32_t offset = tableAt + tableCount * (core ? 3 : 4);
  // Rows are padded to a multiple of four bytes. 13 pixels of 1 bit give (13 + 31) / 32 * 4 = 4
  // bytes, of which only (13 + 7) / 8 = 2 carry pixels.
  const uint32_t stride = (p.Width * s.Bits + 31) / 32 * 4;
  const uint32_t lastRow = s.LastRowUnpadded ? (p.Width * s.Bits + 7) / 8 : stride;
  // With bitfields, an alpha mask is written only in headers of 56 bytes or more. Under a 40-byte
  // header the fourth byte may still hold 0x80, but Expected stays opaque.
  const bool realAlpha = s.Bits == 32 && s.Alpha && (!s.Bitfields || s.HeaderBytes >= 56);
  Bytes& out = f.File;
  out = {'B', 'M'};
  Put32(&out, offset + stride * (p.Height - 1) + lastRow);
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, s.HeaderBytes);
  const uint32_t red = s.Bits == 16 ? 0xF800 : 0xFF0000, green = s.Bits == 16 ? 0x07E0 : 0xFF00,
                 blue = s.Bits == 16 ? 0x1F : 0xFF, alpha = s.Bits == 32 ? 0xFF000000u : 0;
  if (core) {
    // The 12-byte header keeps its sides in 16 bits and ends after the bit count, with no
    // compression field or masks.
    Put16(&out, p.Width), Put16(&out, p.Height), Put16(&out, 1), Put16(&out, s.Bits);
  } else {
    Put32(&out, p.Width);
    // A negative height is how BMP marks rows stored from the top down.
    Put32(&out, s.TopDown ? static_cast<uint32_t>(-static_cast<int32_t>(p.Height)) : p.Height);
    Put16(&out, 1), Put16(&out, s.Bits);
    Put32(&out, s.Bitfields ? 3 : 0);
    Put32(&out, 0), Put32(&out, 2835), Put32(&out, 2835);
    // Zero stands for a full table, so only a shortened or lengthened one states its count.
    Put32(&out, indexed && tableCount != 1 << s.Bits ? tableCount : 0), Put32(&out, 0);
    const uint32_t masks[4] = {red, green, blue, alpha};
    // Writes the masks that fit inside the header: none at 40 bytes, all four from 56 on. Without
    // bitfields the colour masks are zero, but the alpha mask is still written.
    for (int i = 0; 40 + i * 4 < static_cast<int>(s.HeaderBytes) && i < 4; ++i) {
      Put32(&out, s.Bitfields || i == 3 ? masks[i] : 0);
    }
    out.resize(14 + s.HeaderBytes, 0);
    if (masksAfter) Put32(&out, red), Put32(&out, green), Put32(&out, blue);
  }
  for (int i = 0; i < tableCount; ++i) {
    // Entries past the picture's own palette get a filler colour that no pixel uses.
    const uint32_t c = i < p.Count ? p.Palette[i] : 0x123456;
    out.push_back(Blue(c)), out.push_back(Green(c)), out.push_back(Red(c));
    if (!core) out.push_back(0);
  }
  for (uint32_t row = 0; row < p.Height; ++row) {
    // Bottom-up files begin with the last row, so row 0 of the file is y = Height - 1.
    const uint32_t y = s.TopDown ? row : p.Height - 1 - row;
    Bytes line(stride, 0);
    for (uint32_t x = 0; x < p.Width; ++x) {
      const uint8_t index = p.Index[y * p.Width + x];
      const uint32_t c = p.Palette[index];
      if (indexed) {
        const uint32_t bit = x * s.Bits;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
        // both into byte 0; the line must start zeroed for the OR to work.
        line[bit / 8] |= static_cast<uint8_t>(index << (8 - s.Bits - bit % 8));
      } else if (s.Bits == 16) {
        // Without masks, 16 bits mean 5-5-5 with the top bit unused; with them, green gets a sixth
        // bit and red moves up by one.
        const uint32_t v = s.Bitfields ? (Red(c) >> 3) << 11 | (Green(c) >> 2) << 5 | Blue(c) >> 3
                                       : (Red(c) >> 3) << 10 | (Green(c) >> 3) << 5 | Blue(c) >> 3;
        line[x * 2] = static_cast<uint8_t>(v), line[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
      } else {
        uint8_t* o = &line[x * (s.Bits / 8)];
        o[0] = Blue(c), o[1] = Green(c), o[2] = Red(c);
        // Without Alpha the fourth byte is 0 while Expected stays at 255, so a decoder that took
        // it for alpha would fail the comparison.
        if (s.Bits == 32) o[3] = s.Alpha ? 0x80 : 0;
      }
    }
    const uint32_t written = row + 1 == p.Height ? lastRow : stride;
    out.insert(out.end(), line.begin(), line.begin() + written);
  }
  if (realAlpha) {
    for (size_t i = 3; i < f.Expected.Pixels.size(); i += 4) f.Expected.Pixels[i] = 0x80;
  }
  return f;
}

namespace {

void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Data already goes straight into the vector. A null flush callback would make libpng fall back to
// its own, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

}  // namespace

Fixture PngFile(const Indexed& p, const PngLayout& s) {
  Fixture f;
  f.Expected = Expand(p);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fixture{};
  }
  png_set_write_fn(png, &f.File, PngWrite, PngFlush);
  // Here channels counts the bytes one pixel takes in the rows handed to libpng, hence 6 for Rgb16
  // and 1 for Gray2.
  int type = PNG_COLOR_TYPE_RGB_ALPHA, depth = 8, channels = 4;
  switch (s.Type) {
    case PngLayout::Palette: type = PNG_COLOR_TYPE_PALETTE, channels = 1; break;
    case PngLayout::Gray: type = PNG_COLOR_TYPE_GRAY, channels = 1; break;
    case PngLayout::Gray2: type = PNG_COLOR_TYPE_GRAY, depth = 2, channels = 1; break;
    case PngLayout::GrayAlpha: type = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2; break;
    case PngLayout::Rgb16: type = PNG_COLOR_TYPE_RGB, depth = 16, channels = 6; break;
    case PngLayout::Rgba8: break;
  }
  png_set_IHDR(png, info, p.Width, p.Height, depth, type,
               s.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (s.Type == PngLayout::Palette) {
    std::vector<png_color> colours;
    for (uint32_t c : p.Palette) colours.push_back({Red(c), Green(c), Blue(c)});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (s.Trns) {
      // Entry 0 stays opaque and entry 1 becomes half transparent; palette entries beyond a tRNS
      // table count as opaque.
      png_byte alphas[2] = {255, 0x80};
      png_set_tRNS(png, info, alphas, 2, nullptr);
    }
  }
  png_write_info(png, info);
  // Rows hold one byte per pixel, and libpng packs them down to the file's depth.
  if (depth < 8) png_set_packing(png);
  if (depth == 16) png_set_swap(png);  // rows below are little-endian
  std::vector<Bytes> rows(p.Height, Bytes(p.Width * channels));
  for (uint32_t y = 0; y < p.Height; ++y) {
    for (uint32_t x = 0; x < p.Width; ++x) {
      const uint8_t index = p.Index[y * p.Width + x];
      const uint32_t c = p.Palette[index];
      uint8_t* o = &rows[y][x * channels];
      uint8_t* e = &f.Expected.Pixels[(y * p.Width + x) * 4];
      switch (s.Type) {
        case PngLayout::Palette:
          o[0] = index;
          if (s.Trns && index == 1) e[3] = 0x80;
          break;
        case PngLayout::Gray2:
          o[0] = index & 3;
          // Spreads two bits over the full range: 0, 85, 170, 255.
          e[0] = e[1] = e[2] = static_cast<uint8_t>((index & 3) * 85);
          break;
        case PngLayout::Gray:
        case PngLayout::GrayAlpha:
          o[0] = e[0] = e[1] = e[2] = Red(c);
          // Alpha depends on the index, so mixed-up pixels show. Indices up to 25 keep it from
          // wrapping; index 11 gives 145.
          if (s.Type == PngLayout::GrayAlpha) o[1] = e[3] = static_cast<uint8_t>(255 - index * 10);
          break;
        case PngLayout::Rgb16:
          // The low bytes are noise the 8-bit result drops.
          for (int k = 0; k < 3; ++k) o[k * 2] = 0xFF, o[k * 2 + 1] = e[k];
          break;
        case PngLayout::Rgba8:
          std::memcpy(o, e, 3);
          o[3] = e[3] = static_cast<uint8_t>(255 - index);
          break;
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // Takes whole rows even when interlaced, as libpng makes the seven passes itself.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return f;
}

// Walks the chunks after the 8-byte signature: length, type, data, CRC. The CRC covers type and
// data but not the length. For a 13-byte header chunk at 8, it lands at 29 and the next chunk
// starts at 33.
void FixPngCrcs(Bytes* png) {
  for (size_t at = 8; at + 12 <= png->size();) {
    const uint8_t* c = png->data() + at;
    const uint32_t length = (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
    // A length that runs past the end stops the walk, leaving that chunk and what follows
    // untouched.
    if (at + 12 + length > png->size()) return;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, c + 4, length + 4));
    uint8_t* o = png->data() + at + 8 + length;
    o[0] = crc >> 24, o[1] = crc >> 16, o[2] = crc >> 8, o[3] = crc & 255;
    at += 12 + length;
  }
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  // giflib takes any other count than length as a failed write.
  return length;
}

}  // namespace

Fixture GifFile(const Indexed& p, const GifLayout& s) {
  Fixture f;
  const uint32_t sw = s.ScreenWidth ? s.ScreenWidth : p.Width;
  const uint32_t sh = s.ScreenHeight ? s.ScreenHeight : p.Height;
  f.Expected = Blank(sw, sh);
  // giflib masks indices to its table's width, so a shorter table is made
  // by cutting the written one.
  int written = 2;
  while (written < p.Count) written *= 2;
  const int tableCount = s.TableCount ? s.TableCount : written;
  std::vector<GifColorType> colours(written, GifColorType{0x12, 0x34, 0x56});
  for (int i = 0; i < p.Count; ++i) {
    colours[i] = {Red(p.Palette[i]), Green(p.Palette[i]), Blue(p.Palette[i])};
  }
  ColorMapObject* map = GifMakeMapObject(written, colours.data());
  // The screen's own table is a decoy when the image brings its own.
  std::vector<GifColorType> decoy(written, GifColorType{1, 2, 3});
  // Without a local palette, global and map are the same object, which is why the cleanup frees
  // global only when they differ.
  ColorMapObject* global = s.LocalPalette ? GifMakeMapObject(written, decoy.data()) : map;
  int error = 0;
  GifFileType* gif = EGifOpen(&f.File, GifWrite, &error);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, static_cast<int>(sw), static_cast<int>(sh), 8, 0, global);
  if (s.Transparent >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = s.Transparent;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType block[4];
    const size_t n = EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block);
  }
  EGifPutImageDesc(gif, static_cast<int>(s.Left), static_cast<int>(s.Top),
                   static_cast<int>(p.Width), static_cast<int>(p.Height), s.Interlaced,
                   s.LocalPalette ? map : nullptr);
  std::vector<uint32_t> order;
  if (s.Interlaced) {
    // giflib stores lines in the order they come, so interlacing is done here. A height of 9 gives
    // rows 0 8, 4, 2 6, 1 3 5 7.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
      for (uint32_t y = start; y < p.Height; y += step) order.push_back(y);
    }
  } else {
    for (uint32_t y = 0; y < p.Height; ++y) order.push_back(y);
  }
  for (uint32_t y : order) {
    // A copy, because giflib masks the indices in the buffer it is given.
    Bytes line(p.Index.begin() + y * p.Width, p.Index.begin() + (y + 1) * p.Width);
    EGifPutLine(gif, line.data(), static_cast<int>(p.Width));
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (global != map) GifFreeMapObject(global);
  if (tableCount < written && !s.LocalPalette) {
    // The low three bits of byte 10 hold n for a table of 2 << n entries, so 4 entries need n = 1.
    int bits = 0;
    while ((2 << bits) < tableCount) ++bits;
    f.File[10] = static_cast<uint8_t>((f.File[10] & ~7) | bits);
    // The table starts at 13, after the 6-byte signature and 7-byte screen descriptor. Cutting 8
    // entries to 4 removes bytes 25 to 36; the pixel data keeps its indices of 4 and more.
    f.File.erase(f.File.begin() + 13 + tableCount * 3, f.File.begin() + 13 + written * 3);
  }
  // Clips the image to the screen: 11 columns placed at Left 2 on a screen 8 wide show only their
  // first 6.
  for (uint32_t y = 0; y < p.Height && s.Top + y < sh; ++y) {
    for (uint32_t x = 0; x < p.Width && s.Left + x < sw; ++x) {
      const int index = p.Index[y * p.Width + x];
      // Pixels that are transparent or point past the table leave the blank screen showing.
      if (index == s.Transparent || index >= tableCount) continue;
      const uint32_t c = index < p.Count ? p.Palette[index] : 0x123456;
      uint8_t* e = &f.Expected.Pixels[((s.Top + y) * sw + s.Left + x) * 4];
      e[0] = Red(c), e[1] = Green(c), e[2] = Blue(c), e[3] = 255;
    }
  }
  return f;
}

Bytes ExifSegment(const std::vector<ExifEntry>& entries, bool bigEndian) {
  Bytes out = {'E', 'x', 'i', 'f', 0, 0};
  auto put16 = [&](uint32_t v) {
    if (bigEndian) out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
    if (!bigEndian) out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(bigEndian ? v >> 16 : v & 0xFFFF);
    put16(bigEndian ? v & 0xFFFF : v >> 16);
  };
  out.push_back(bigEndian ? 'M' : 'I'), out.push_back(bigEndian ? 'M' : 'I');
  put16(42);
  // Offsets count from the byte-order mark, not from the "Exif" prefix before it.
  put32(8);  // IFD0 right after the header
  put16(static_cast<uint32_t>(entries.size()));
  for (const ExifEntry& e : entries) {
    // In big-endian order an orientation of 6 must read 00 06 00 00; put32 would give 00 00 00 06,
    // whose first two bytes read as 0.
    put16(e.Tag), put16(e.Type), put32(e.Count);
    // A SHORT sits in the first two bytes of the value field.
    if (e.Type == 3) put16(e.Value), put16(0);
    else put32(e.Value);
  }
  put32(0);  // no next IFD
  return out;
}

Fixture JpegFile(uint32_t width, uint32_t height, bool gray, bool progressive,
                 const Bytes& app1) {
  Fixture f;
  f.Expected = Blank(width, height);
  static const uint32_t quadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  static const uint8_t grays[4] = {30, 100, 170, 240};
  const int channels = gray ? 1 : 3;
  Bytes pixels(size_t{width} * height * channels);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = &pixels[size_t{y} * width * channels];
    for (uint32_t x = 0; x < width; ++x) {
      // Bit 1 is the lower half and bit 0 the right one. At 24x16, the pixel (12, 7) is in
      // quadrant 1, green.
      const int q = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
      uint8_t* e = &f.Expected.Pixels[(y * width + x) * 4];
      if (gray) {
        row[x] = e[0] = e[1] = e[2] = grays[q];
      } else {
        row[x * 3] = e[0] = Red(quadrants[q]);
        row[x * 3 + 1] = e[1] = Green(quadrants[q]);
        row[x * 3 + 2] = e[2] = Blue(quadrants[q]);
      }
      e[3] = 255;
    }
  }
  JpegOptions options;
  options.Progressive = progressive;
  options.App1 = app1;
  // Expected holds the pixels that went in; JPEG is lossy, so decoded ones only come close.
  f.File = EncodeJpeg(pixels.data(), width, height, channels, size_t{width} * channels, options);
  return f;
}

Fixture WebpFile(const Indexed& p) {
  Fixture f;
  f.Expected = Expand(p);
  for (size_t i = 0; i < p.Index.size(); ++i) {
    // Set before encoding, since the encoder reads these same pixels. Alpha stays above zero for
    // indices up to 36, which matters because by default libwebp may change the colour of fully
    // transparent pixels.
    f.Expected.Pixels[i * 4 + 3] = static_cast<uint8_t>(255 - p.Index[i] * 7);
  }
  uint8_t* encoded = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(f.Expected.Pixels.data(), static_cast<int>(p.Width),
                                             static_cast<int>(p.Height),
                                             static_cast<int>(p.Width * 4), &encoded);
  // A failed encode returns size 0 and so leaves File empty.
  f.File.assign(encoded, encoded + size);
  WebPFree(encoded);
  return f;
}

Bytes Cut(const Bytes& file, size_t keep) {
  // The smaller of the two sizes is used, so a keep beyond the end returns the whole file.
  return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(keep, file.size())));
}
