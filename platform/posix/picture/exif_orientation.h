// The orientation a camera records in a JPEG's Exif block (APP1), and the
// turn or flip that brings the stored rows upright.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_EXIF_ORIENTATION_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_EXIF_ORIENTATION_H

#include <cstddef>
#include <cstdint>

// The orientation tag (0x0112) of IFD0 in an APP1 segment's bytes (after
// its length): 1 to 8, or 1 when the segment is not Exif, has no such tag or
// any of its offsets or counts leaves the segment.
int ExifOrientation(const uint8_t* segment, size_t size);

// Whether the orientation swaps width and height (a quarter turn).
inline bool OrientationTurns(int orientation) { return orientation >= 5 && orientation <= 8; }

// Where the stored pixel (x, y) of a width × height picture lands in the
// upright one (whose width is height when the orientation turns).
inline void OrientedPosition(int orientation, uint32_t width, uint32_t height, uint32_t x,
                             uint32_t y, uint32_t* outX, uint32_t* outY) {
  switch (orientation) {
    case 2: *outX = width - 1 - x, *outY = y; break;                // mirrored
    case 3: *outX = width - 1 - x, *outY = height - 1 - y; break;   // half turn
    case 4: *outX = x, *outY = height - 1 - y; break;               // upside down
    case 5: *outX = y, *outY = x; break;                            // transposed
    case 6: *outX = height - 1 - y, *outY = x; break;               // turned clockwise
    case 7: *outX = height - 1 - y, *outY = width - 1 - x; break;   // transversed
    case 8: *outX = y, *outY = width - 1 - x; break;                // turned anticlockwise
    default: *outX = x, *outY = y; break;
  }
}

#endif
