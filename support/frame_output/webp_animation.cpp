/*
 * Encodes a run of RGBA frames into one looping WebP file. Frames collect in libwebp's encoder,
 * and the file itself is opened only when FinishWebpAnimation has assembled the whole animation,
 * so a run that stops earlier leaves an existing file untouched. Times are given to the encoder as
 * start stamps in milliseconds, which have to rise from frame to frame.
 */
#include "support/frame_output/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <cstdio>
#include <new>

struct WebpAnimation {
  std::string Path;
  int Width = 0;
  int Height = 0;
  double FrameSeconds = 0;
  long Frames = 0;
  // Starts at -1 so that the first frame can have stamp 0.
  int LastTimestamp = -1;
  WebPAnimEncoder* Encoder = nullptr;
  WebPConfig Config;
};

namespace {

// Lossy at a quality that keeps the soft backdrops free of blocks; method 2
// of 0 (fastest) to 6 (smallest), as a run may have thousands of frames.
constexpr float Quality = 80.0f;
constexpr int Method = 2;

// When frame number n starts, in milliseconds; every frame lasts at least 1 ms.
int Timestamp(WebpAnimation* animation, long n) {
  // Counted from the start of the run, so rounding errors don't add up: at 1/60 second per frame
  // the stamps are 0, 17, 33, 50.
  const double ms = std::floor(n * animation->FrameSeconds * 1000.0 + 0.5);
  // The cap keeps the conversion within the range of int.
  int stamp = ms > 2.0e9 ? 2000000000 : static_cast<int>(ms);
  // Very short frames would share a stamp: at 0.0004 seconds frames 0 and 1 both round to 0, so
  // frame 1 gets 1.
  if (stamp <= animation->LastTimestamp) stamp = animation->LastTimestamp + 1;
  animation->LastTimestamp = stamp;
  return stamp;
}

bool WriteFile(const std::string& path, const WebPData& data) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data.bytes, 1, data.size, file) == data.size;
  // Closing comes first so that it also happens after a short write; it flushes buffered bytes, so
  // its failure counts too.
  return std::fclose(file) == 0 && written;
}

}  // namespace

WebpAnimation* StartWebpAnimation(const std::string& path, int width, int height,
                                  double frameSeconds, std::string* error) {
  auto* animation = new (std::nothrow) WebpAnimation;
  WebPAnimEncoderOptions options;
  // The order matters: Config may be touched only once the allocation is known to have worked.
  if (!animation || !WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&animation->Config)) {
    delete animation;
    *error = "cannot start the WebP encoder";
    return nullptr;
  }
  options.anim_params.loop_count = 0;  // forever
  animation->Config.quality = Quality;
  animation->Config.method = Method;
  animation->Encoder = WebPAnimEncoderNew(width, height, &options);
  if (!animation->Encoder) {
    delete animation;
    *error = "cannot start the WebP encoder";
    return nullptr;
  }
  animation->Path = path;
  animation->Width = width;
  animation->Height = height;
  animation->FrameSeconds = frameSeconds;
  return animation;
}

bool AddWebpFrame(WebpAnimation* animation, const uint8_t* rgba, std::string* error) {
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return false;
  // Selects ARGB storage for the import rather than YUV.
  picture.use_argb = 1;
  picture.width = animation->Width;
  picture.height = animation->Height;
  bool added = WebPPictureImportRGBX(&picture, rgba, animation->Width * 4) &&
               WebPAnimEncoderAdd(animation->Encoder, &picture,
                                  Timestamp(animation, animation->Frames), &animation->Config);
  // The encoder keeps what it needs of the frame, so the picture is freed after success and
  // failure alike.
  WebPPictureFree(&picture);
  if (!added) {
    *error = std::string("WebP encoder: ") + WebPAnimEncoderGetError(animation->Encoder);
    return false;
  }
  ++animation->Frames;
  return true;
}

bool FinishWebpAnimation(WebpAnimation* animation, std::string* error) {
  // A run without frames writes no file and counts as a success.
  bool written = animation->Frames == 0;
  if (!written) {
    WebPData data;
    WebPDataInit(&data);
    // The end of the last frame fixes its duration.
    if (WebPAnimEncoderAdd(animation->Encoder, nullptr, Timestamp(animation, animation->Frames),
                           nullptr) &&
        WebPAnimEncoderAssemble(animation->Encoder, &data)) {
      written = WriteFile(animation->Path, data);
      if (!written) *error = "cannot write " + animation->Path;
    } else {
      *error = std::string("WebP encoder: ") + WebPAnimEncoderGetError(animation->Encoder);
    }
    // Assembled bytes belong to this function; after a failure data is still empty from
    // WebPDataInit and clearing it does nothing.
    WebPDataClear(&data);
  }
  WebPAnimEncoderDelete(animation->Encoder);
  delete animation;
  return written;
}
