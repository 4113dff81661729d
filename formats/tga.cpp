#include "formats/tga.h"

#include "formats/bfly_file.h"
#include "formats/little_endian.h"
#include "formats/owned_array.h"
#include "formats/pixel_block.h"
#include "platform/platform.h"

namespace {

// The first bytes of the header as the data files store them: all zero but
// the image type.
bool IsPlainHeader(const uint8_t* header, uint8_t type) {
  for (uint32_t i = 0; i < TgaFileHeaderSize; ++i) {
    if (header[i] != (i == TgaTypeAt ? type : 0)) return false;
  }
  return true;
}

// The fewest stored bytes that can hold the image: every pixel for an
// uncompressed one; for a run-length one a packet header and one pixel value
// for every 128 pixels (a packet carries at most 128).
uint64_t SmallestData(const TextureImage& image, bool runLength) {
  const uint64_t pixels = static_cast<uint64_t>(image.Width) * image.Height;
  const uint32_t bytes = image.BitsPerPixel / 8;
  return runLength ? (pixels + TgaLargestPacket - 1) / TgaLargestPacket * (1 + bytes) : pixels * bytes;
}

// Reads the size bytes, checks them and allocates the pixel block. When the
// rest of the file cannot hold the image, no block is allocated: the decoder
// then walks the data without storing it and meets the read failure (and its
// message) that the file holds, without asking for memory a few forged bytes
// named.
// header holds the file header already read and room for the info after it.
TgaStatus StartImage(TextureImage& image, BflyFile& file, uint8_t (&header)[TgaHeaderSize],
                     uint32_t maxSide, bool runLength) {
  if (!file.Read(header + TgaFileHeaderSize, TgaInfoSize)) return TgaStatus::ShortInfoHeader;
  image.Width = LoadU16(header + TgaWidthAt);
  image.Height = LoadU16(header + TgaHeightAt);
  image.BitsPerPixel = header[TgaBitsAt];
  image.AlphaBits = header[TgaDescriptorAt] & TgaAlphaBitsMask;
  if (image.Width == 0 || image.Height == 0) return TgaStatus::InvalidInfo;
  if (image.BitsPerPixel != 24 && image.BitsPerPixel != 32) return TgaStatus::InvalidInfo;
  // A side the GL cannot hold would only end in a failed upload, after a
  // needless allocation of up to 16 GiB.
  if (image.Width > maxSide || image.Height > maxSide) return TgaStatus::InvalidInfo;
  if (SmallestData(image, runLength) > file.Remaining()) return TgaStatus::Ok;
  std::size_t size = 0;
  if (!PixelBlockBytes(image.Width, image.Height, image.BitsPerPixel / 8, size)) {
    return TgaStatus::OutOfMemory;
  }
  image.Pixels = NewArray<uint8_t>(size);
  if (!image.Pixels) return TgaStatus::OutOfMemory;
  return TgaStatus::Ok;
}

TgaStatus DecodeUncompressed(TextureImage& image, BflyFile& file) {
  const uint32_t bytes = image.BitsPerPixel / 8;
  const std::size_t size = static_cast<std::size_t>(bytes) * image.Width * image.Height;
  uint8_t* p = image.Pixels.get();
  if (!p) return TgaStatus::ShortImageData;  // the file holds fewer bytes
  if (!file.Read(p, size)) return TgaStatus::ShortImageData;
  for (std::size_t i = 0; i < size; i += bytes) {
    uint8_t blue = p[i];
    p[i] = p[i + 2];
    p[i + 2] = blue;
  }
  return TgaStatus::Ok;
}

// Stores one pixel read as blue, green, red (, alpha) at pixel index n; an
// image without a pixel block only counts it.
void PutPixel(TextureImage& image, std::size_t n, const uint8_t* stored, uint32_t bytes) {
  if (!image.Pixels) return;
  uint8_t* p = image.Pixels.get() + n * bytes;
  p[0] = stored[2];
  p[1] = stored[1];
  p[2] = stored[0];
  if (bytes == 4) p[3] = stored[3];
}

TgaStatus DecodeRunLength(TextureImage& image, BflyFile& file) {
  const uint32_t bytes = image.BitsPerPixel / 8;
  const std::size_t pixelCount = static_cast<std::size_t>(image.Width) * image.Height;
  std::size_t written = 0;
  while (written < pixelCount) {
    uint8_t header;
    if (!file.Read(&header, 1)) return TgaStatus::ShortPacketHeader;
    uint8_t stored[4];
    if (!(header & TgaRunPacketBit)) {
      for (int k = 0; k <= header; ++k) {
        if (!file.Read(stored, bytes)) return TgaStatus::ShortImageData;
        if (written == pixelCount) return TgaStatus::TooManyPixels;
        PutPixel(image, written++, stored, bytes);
      }
    } else {
      if (!file.Read(stored, bytes)) return TgaStatus::ShortRunPixel;
      for (int k = 0; k <= (header & ~TgaRunPacketBit); ++k) {
        if (written == pixelCount) return TgaStatus::TooManyPixels;
        PutPixel(image, written++, stored, bytes);
      }
    }
  }
  // Without a block the data was too short to end here; never reached.
  return image.Pixels ? TgaStatus::Ok : TgaStatus::ShortImageData;
}

TgaStatus Decode(TextureImage& image, BflyFile* file, uint32_t maxSide) {
  if (!file || !file->IsOpen()) return TgaStatus::NoFile;
  uint8_t header[TgaHeaderSize];
  if (!file->Read(header, TgaFileHeaderSize)) return TgaStatus::ShortFileHeader;
  bool runLength;
  if (IsPlainHeader(header, TgaTypeUncompressed)) {
    runLength = false;
  } else if (IsPlainHeader(header, TgaTypeRunLength)) {
    runLength = true;
  } else {
    return TgaStatus::WrongType;
  }
  TgaStatus status = StartImage(image, *file, header, maxSide, runLength);
  if (status != TgaStatus::Ok) return status;
  return runLength ? DecodeRunLength(image, *file) : DecodeUncompressed(image, *file);
}

}  // namespace

const char* TgaStatusText(TgaStatus status) {
  switch (status) {
    case TgaStatus::Ok: return "";
    case TgaStatus::NoFile: return "Could not open texture file";
    case TgaStatus::ShortFileHeader: return "Could not read file header";
    case TgaStatus::WrongType: return "TGA file be type 2 or type 10 ";
    case TgaStatus::ShortInfoHeader: return "Could not read info header";
    case TgaStatus::InvalidInfo: return "Invalid texture information";
    case TgaStatus::OutOfMemory: return "Could not allocate memory for image";
    case TgaStatus::ShortImageData: return "Could not read image data";
    case TgaStatus::ShortRunPixel: return "Could not read from file";
    case TgaStatus::ShortPacketHeader: return "Could not read RLE header";
    case TgaStatus::TooManyPixels: return "Too many pixels read";
  }
  return "";
}

const char* TgaStatusCaption(TgaStatus status) {
  return status == TgaStatus::WrongType ? "Invalid Image" : "ERROR";
}

TgaStatus DecodeTga(TextureImage& image, BflyFile* file, uint32_t maxSide) {
  image.Pixels.reset();
  TgaStatus status = Decode(image, file, maxSide);
  if (status != TgaStatus::Ok) image.Pixels.reset();
  return status;
}

bool ReadTga(TextureImage& image, BflyFile* file, uint32_t maxSide) {
  TgaStatus status = DecodeTga(image, file, maxSide);
  if (status == TgaStatus::Ok) return true;
  PlatformMessageBox(TgaStatusText(status), TgaStatusCaption(status));
  return false;
}
