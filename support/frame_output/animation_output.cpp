/*
 * Picks the WebP or the GIF encoder by the file name's ending and passes a run's frames to it.
 * StartAnimation makes the writer, AddAnimationFrame is called once per frame in playing order,
 * and FinishAnimation ends the file and frees the writer, also after a frame has failed.
 */
#include "support/frame_output/animation_output.h"

#include <strings.h>

#include <new>

#include "support/frame_output/gif_animation.h"
#include "support/frame_output/webp_animation.h"

// A started writer has one of the two encoder pointers set, the one Format names; the other stays
// null.
struct AnimationWriter {
  AnimationFormat Format = AnimationFormat::None;
  WebpAnimation* Webp = nullptr;
  GifAnimation* Gif = nullptr;
};

namespace {

bool EndsWith(const std::string& text, const char* ending) {
  const size_t length = std::char_traits<char>::length(ending);
  // The name must be longer than the ending: "a.GIF" matches ".gif", a bare ".gif" does not.
  return text.size() > length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

}  // namespace

AnimationFormat AnimationFormatOf(const std::string& path) {
  if (EndsWith(path, ".webp")) return AnimationFormat::Webp;
  if (EndsWith(path, ".gif")) return AnimationFormat::Gif;
  return AnimationFormat::None;
}

AnimationWriter* StartAnimation(const std::string& path, int width, int height,
                                double frameSeconds, std::string* error) {
  auto* writer = new (std::nothrow) AnimationWriter;
  if (!writer) {
    *error = "out of memory";
    return nullptr;
  }
  writer->Format = AnimationFormatOf(path);
  bool started = false;
  if (writer->Format == AnimationFormat::Webp) {
    writer->Webp = StartWebpAnimation(path, width, height, frameSeconds, error);
    started = writer->Webp != nullptr;
  } else if (writer->Format == AnimationFormat::Gif) {
    writer->Gif = StartGifAnimation(path, width, height, frameSeconds, error);
    started = writer->Gif != nullptr;
  } else {
    *error = "not an animation file name (want .webp or .gif): " + path;
  }
  if (started) return writer;
  // No encoder exists here, so the wrapper is all there is to free.
  delete writer;
  return nullptr;
}

bool AddAnimationFrame(AnimationWriter* writer, const uint8_t* rgba, std::string* error) {
  if (writer->Webp) return AddWebpFrame(writer->Webp, rgba, error);
  return AddGifFrame(writer->Gif, rgba, error);
}

bool FinishAnimation(AnimationWriter* writer, std::string* error) {
  if (!writer) return true;
  bool written = true;
  if (writer->Webp) written = FinishWebpAnimation(writer->Webp, error);
  if (writer->Gif) written = FinishGifAnimation(writer->Gif, error);
  // The encoder's finish call has freed its own state whether or not the file was written.
  delete writer;
  return written;
}
