// Animated WebP with libwebp's animation encoder (libwebpmux).
#ifndef GOSSAMIRE_SUPPORT_FRAME_OUTPUT_WEBP_ANIMATION_H
#define GOSSAMIRE_SUPPORT_FRAME_OUTPUT_WEBP_ANIMATION_H

#include <cstdint>
#include <string>

struct WebpAnimation;

WebpAnimation* StartWebpAnimation(const std::string& path, int width, int height,
                                  double frameSeconds, std::string* error);
bool AddWebpFrame(WebpAnimation* animation, const uint8_t* rgba, std::string* error);
// Assembles and writes the file, frees the animation.
bool FinishWebpAnimation(WebpAnimation* animation, std::string* error);

#endif
