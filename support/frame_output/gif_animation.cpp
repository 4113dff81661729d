#include "support/frame_output/gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cmath>
#include <new>
#include <vector>

struct GifAnimation {
  std::string Path;
  GifFileType* File = nullptr;
  int Width = 0;
  int Height = 0;
  double FrameSeconds = 0;
  long Frames = 0;
  long ShownCentiseconds = 0;  // the end of the last frame written
  int Error = 0;               // giflib's code of the first failure
  std::vector<GifByteType> Red, Green, Blue, Indices;
};

namespace {

std::string Reason(const GifAnimation* animation) {
  const char* text = GifErrorString(animation->Error);
  return "GIF writer: " + std::string(text ? text : "failed") + " (" + animation->Path + ")";
}

// Loops forever: the NETSCAPE2.0 application extension.
bool PutLoopForever(GifFileType* file) {
  static const GifByteType name[] = "NETSCAPE2.0";
  static const GifByteType loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(file, 11, name) == GIF_OK &&
         EGifPutExtensionBlock(file, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(file) == GIF_OK;
}

// The frame's delay in hundredths of a second, so that frames end where the
// run's time says; viewers treat delays under 2 as slow, so none is shorter.
int NextDelay(GifAnimation* animation) {
  const long end = std::lround((animation->Frames + 1) * animation->FrameSeconds * 100.0);
  long delay = end - animation->ShownCentiseconds;
  if (delay < 2) delay = 2;
  if (delay > 65535) delay = 65535;
  animation->ShownCentiseconds += delay;
  return static_cast<int>(delay);
}

// The quantizer gives each colour of the table the corner of its box in a
// 5-bit-per-channel grid (pure white comes out as 248); each becomes the mean
// of the pixels that use it instead.
void RefinePalette(const GifAnimation* a, int colourCount, GifColorType* palette) {
  std::vector<long> sums(static_cast<size_t>(colourCount) * 4, 0);
  for (size_t i = 0; i < a->Indices.size(); ++i) {
    long* sum = &sums[static_cast<size_t>(a->Indices[i]) * 4];
    sum[0] += a->Red[i];
    sum[1] += a->Green[i];
    sum[2] += a->Blue[i];
    ++sum[3];
  }
  for (int c = 0; c < colourCount; ++c) {
    const long* sum = &sums[static_cast<size_t>(c) * 4];
    if (sum[3] == 0) continue;
    palette[c].Red = static_cast<GifByteType>((sum[0] + sum[3] / 2) / sum[3]);
    palette[c].Green = static_cast<GifByteType>((sum[1] + sum[3] / 2) / sum[3]);
    palette[c].Blue = static_cast<GifByteType>((sum[2] + sum[3] / 2) / sum[3]);
  }
}

bool PutFrame(GifAnimation* a, const ColorMapObject* colours) {
  GraphicsControlBlock control = {DISPOSE_DO_NOT, false, NextDelay(a), NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(a->File, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return false;
  if (EGifPutImageDesc(a->File, 0, 0, a->Width, a->Height, false, colours) != GIF_OK) return false;
  for (int row = 0; row < a->Height; ++row) {
    if (EGifPutLine(a->File, &a->Indices[static_cast<size_t>(row) * a->Width], a->Width) !=
        GIF_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace

GifAnimation* StartGifAnimation(const std::string& path, int width, int height,
                                double frameSeconds, std::string* error) {
  if (width > 65535 || height > 65535) {
    *error = "a GIF is at most 65535 pixels wide and high";
    return nullptr;
  }
  auto* a = new (std::nothrow) GifAnimation;
  if (!a) {
    *error = "out of memory";
    return nullptr;
  }
  a->Path = path;
  a->Width = width;
  a->Height = height;
  a->FrameSeconds = frameSeconds;
  const size_t pixels = static_cast<size_t>(width) * height;
  a->Red.resize(pixels);
  a->Green.resize(pixels);
  a->Blue.resize(pixels);
  a->Indices.resize(pixels);
  // Opened here rather than by giflib, which would make the file readable
  // by its owner only.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  a->File = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &a->Error);
  if (!a->File) {
    if (fd >= 0) close(fd);
    if (fd < 0) a->Error = E_GIF_ERR_OPEN_FAILED;
    *error = Reason(a);
    delete a;
    return nullptr;
  }
  EGifSetGifVersion(a->File, true);
  if (EGifPutScreenDesc(a->File, width, height, 8, 0, nullptr) != GIF_OK ||
      !PutLoopForever(a->File)) {
    a->Error = a->File->Error;
    *error = Reason(a);
    FinishGifAnimation(a, error);
    unlink(path.c_str());
    return nullptr;
  }
  return a;
}

bool AddGifFrame(GifAnimation* a, const uint8_t* rgba, std::string* error) {
  const size_t pixels = a->Red.size();
  for (size_t i = 0; i < pixels; ++i) {
    a->Red[i] = rgba[i * 4 + 0];
    a->Green[i] = rgba[i * 4 + 1];
    a->Blue[i] = rgba[i * 4 + 2];
  }
  GifColorType palette[256];
  int colourCount = 256;
  ColorMapObject* colours = nullptr;
  bool added = GifQuantizeBuffer(static_cast<unsigned>(a->Width), static_cast<unsigned>(a->Height),
                                 &colourCount, a->Red.data(), a->Green.data(), a->Blue.data(),
                                 a->Indices.data(), palette) == GIF_OK;
  // A colour table's size is a power of two; unused entries stay black.
  if (added) {
    RefinePalette(a, colourCount, palette);
    for (int i = colourCount; i < 256; ++i) palette[i] = GifColorType{0, 0, 0};
    colours = GifMakeMapObject(256, palette);
    added = colours && PutFrame(a, colours);
  }
  GifFreeMapObject(colours);
  if (!added) {
    a->Error = a->File->Error ? a->File->Error : E_GIF_ERR_NOT_ENOUGH_MEM;
    *error = Reason(a);
    return false;
  }
  ++a->Frames;
  return true;
}

bool FinishGifAnimation(GifAnimation* a, std::string* error) {
  int closeError = 0;
  bool written = EGifCloseFile(a->File, &closeError) == GIF_OK;
  if (!written) {
    a->Error = closeError;
    *error = Reason(a);
  }
  delete a;
  return written;
}
