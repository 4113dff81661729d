// The dialog's title picture (bitmap 107, 270 x 300 pixels) as PNG bytes
// built into the module; empty when the tree holds no picture, and on
// Windows, which shows bitmap 107 from the resource script.
#ifndef GOSSAMIRE_RESOURCES_DIALOG_PICTURE_H
#define GOSSAMIRE_RESOURCES_DIALOG_PICTURE_H

#include <cstddef>

extern const unsigned char DialogPicturePng[];
extern const size_t DialogPicturePngSize;

#endif
