// The first image of a GIF, drawn on its logical screen. Pixels the image
// leaves uncovered or marks transparent are transparent black, and so are
// indices past the colour table.
#include <gif_lib.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/picture/decoders.h"

namespace {

struct Source {
  const uint8_t* Data;
  size_t Size;
  size_t At;
};

int Read(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<Source*>(gif->UserData);
  if (length <= 0) return 0;
  size_t n = static_cast<size_t>(length);
  if (n > source->Size - source->At) n = source->Size - source->At;
  std::memcpy(out, source->Data + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

// Skips an extension, keeping the transparent index of a graphic control
// block; -1 when none.
bool ReadExtension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  while (block) {
    GraphicsControlBlock control;
    if (code == GRAPHICS_EXT_FUNC_CODE &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      *transparent = control.TransparentColor;
    }
    code = 0;  // only the first block of an extension holds its fields
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Where the image's rows go, pass by pass for an interlaced one.
struct RowOrder {
  int Start, Step;
};
constexpr RowOrder Interlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr RowOrder Sequential[] = {{0, 1}};

bool DrawImage(GifFileType* gif, int transparent, DecodedPicture* picture) {
  const GifImageDesc& image = gif->Image;
  const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || image.Width <= 0 || image.Height <= 0) return false;
  auto* line = static_cast<GifPixelType*>(std::malloc(static_cast<size_t>(image.Width)));
  if (!line) return false;
  bool ok = true;
  const int passes = image.Interlace ? 4 : 1;
  const RowOrder* order = image.Interlace ? Interlaced : Sequential;
  for (int pass = 0; ok && pass < passes; ++pass) {
    for (int row = order[pass].Start; ok && row < image.Height; row += order[pass].Step) {
      ok = DGifGetLine(gif, line, image.Width) == GIF_OK;
      // The image descriptor is clipped to the screen.
      const long y = static_cast<long>(image.Top) + row;
      if (!ok || y >= static_cast<long>(picture->Height)) continue;
      uint8_t* out = picture->Rgba + static_cast<size_t>(y) * picture->Width * 4;
      for (int i = 0; i < image.Width; ++i) {
        const long x = static_cast<long>(image.Left) + i;
        if (x >= static_cast<long>(picture->Width)) break;
        const int index = line[i];
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* p = out + x * 4;
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
  }
  std::free(line);
  return ok;
}

bool DecodeFirstImage(GifFileType* gif, uint64_t maxPixels, DecodedPicture* picture) {
  int transparent = -1;
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
    if (record == EXTENSION_RECORD_TYPE && !ReadExtension(gif, &transparent)) return false;
  } while (record != IMAGE_DESC_RECORD_TYPE && record != TERMINATE_RECORD_TYPE);
  if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) return false;
  // The image itself is decoded whole, so it too must be of a sane size.
  const GifImageDesc& image = gif->Image;
  if (image.Width <= 0 || image.Height <= 0 ||
      !PictureFits(static_cast<uint64_t>(image.Width), static_cast<uint64_t>(image.Height),
                   maxPixels)) {
    return false;
  }
  if (gif->SWidth <= 0 || gif->SHeight <= 0 ||
      !NewPicturePixels(static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(gif->SHeight),
                        maxPixels, picture)) {
    return false;
  }
  return DrawImage(gif, transparent, picture);
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture) {
  Source source{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, Read, &error);
  if (!gif) return false;
  const bool decoded = DecodeFirstImage(gif, maxPixels, picture);
  DGifCloseFile(gif, &error);
  return decoded;
}
