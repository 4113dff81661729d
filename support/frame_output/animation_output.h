// Writing a whole offscreen run as one animated picture: WebP through
// libwebp's animation encoder, or GIF through giflib.
#ifndef GOSSAMIRE_SUPPORT_FRAME_OUTPUT_ANIMATION_OUTPUT_H
#define GOSSAMIRE_SUPPORT_FRAME_OUTPUT_ANIMATION_OUTPUT_H

#include <cstdint>
#include <string>

enum class AnimationFormat { None, Webp, Gif };

// By the file name's ending, in any letter case: ".webp", ".gif".
AnimationFormat AnimationFormatOf(const std::string& path);

struct AnimationWriter;

// Starts an animation of width x height frames, each shown for frameSeconds,
// played in a loop. Null, with a one-line reason in error, when it cannot.
AnimationWriter* StartAnimation(const std::string& path, int width, int height,
                                double frameSeconds, std::string* error);
// Adds one frame of RGBA pixels, top row first (alpha is ignored).
bool AddAnimationFrame(AnimationWriter* writer, const uint8_t* rgba, std::string* error);
// Writes the file (when there is at least one frame) and frees the writer;
// false, with a reason, when the file cannot be written. Null is allowed.
bool FinishAnimation(AnimationWriter* writer, std::string* error);

#endif
