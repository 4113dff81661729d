// Animated GIF with giflib: one 256-colour table per frame from giflib's
// median-cut quantizer, frames written as they come.
#ifndef GOSSAMIRE_SUPPORT_FRAME_OUTPUT_GIF_ANIMATION_H
#define GOSSAMIRE_SUPPORT_FRAME_OUTPUT_GIF_ANIMATION_H

#include <cstdint>
#include <string>

struct GifAnimation;

GifAnimation* StartGifAnimation(const std::string& path, int width, int height,
                                double frameSeconds, std::string* error);
bool AddGifFrame(GifAnimation* animation, const uint8_t* rgba, std::string* error);
// Ends the file and frees the animation.
bool FinishGifAnimation(GifAnimation* animation, std::string* error);

#endif
