// Where one output lies in a picture of the whole desktop (the desktop
// portal's screenshot covers every output, placed as the compositor lays
// them out, at one scale for all).
#ifndef GOSSAMIRE_PLATFORM_POSIX_WAYLAND_OUTPUT_LAYOUT_H
#define GOSSAMIRE_PLATFORM_POSIX_WAYLAND_OUTPUT_LAYOUT_H

#include <cstdint>

// A rectangle: an output in the compositor's layout, or a part of a picture.
struct OutputPlace {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The part of a pictureWidth x pictureHeight picture of the layout of count
// outputs that shows outputs[index]. False when the picture does not match
// the layout's shape (then the whole picture is all there is to show).
bool OutputPart(const OutputPlace* outputs, int count, int index, int32_t pictureWidth,
                int32_t pictureHeight, OutputPlace* part);

#endif
