// libpng reports errors through a callback that must not return: it jumps
// back to the decoder with longjmp (plain C, no exceptions).
#include <png.h>

#include <cstring>

#include "platform/posix/picture/decoders.h"

namespace {

// libpng refuses a wider or taller picture as it reads the header; the pixel
// count is checked once the header is read.
constexpr png_uint_32 MaxSide = MaxPictureSide;
// Text, ICC profiles and other chunks are skipped, but may not take more
// than this each while they are.
constexpr png_alloc_size_t MaxChunkBytes = 8u << 20;

// Ancillary chunks nothing here uses, skipped unread: a compressed text or
// profile could otherwise inflate to MaxChunkBytes each, again and again.
constexpr png_byte SkippedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
    "sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

struct Source {
  const uint8_t* Data;
  size_t Size;
  size_t At;
};

void Read(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (length > source->Size - source->At) png_error(png, "truncated");
  std::memcpy(out, source->Data + source->At, length);
  source->At += length;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Everything after the header, in a function of its own so the setjmp
// frame above holds no locals that a longjmp could leave stale.
bool DecodeRows(png_structp png, png_infop info, uint64_t maxPixels, DecodedPicture* picture) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!NewPicturePixels(width, height, maxPixels, picture)) return false;
  // Palette, grey of fewer than 8 bits and tRNS become 8-bit RGBA; 16-bit
  // samples keep their high byte. Gamma is left alone, as other viewers do.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != stride) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, picture->Rgba + y * stride, nullptr);
  }
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture) {
  Source source{data, size, 0};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool decoded = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &source, Read);
    png_set_user_limits(png, MaxSide, MaxSide);
    png_set_chunk_malloc_max(png, MaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SkippedChunks,
                                static_cast<int>(sizeof SkippedChunks / 5));
    decoded = DecodeRows(png, info, maxPixels, picture);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return decoded;
}
