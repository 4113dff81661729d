// Shrinking a picture by whole factors: each new pixel is the mean of a
// block of old ones, in linear light and weighted by alpha, as the resizer
// filters. The resizer's working memory grows with how far it shrinks, so
// a picture far larger than its target is brought near it this way first.
#ifndef GOSSAMIRE_PLATFORM_POSIX_PICTURE_BOX_REDUCE_H
#define GOSSAMIRE_PLATFORM_POSIX_PICTURE_BOX_REDUCE_H

#include <cstdint>

#include "platform/posix/picture/picture_decode.h"

// The factor that brings a side of `from` pixels within `span` times `to`:
// 1 when it already is.
uint32_t ShrinkFactor(uint32_t from, uint32_t to, uint32_t span);

// Fills reduced (pixels from malloc, freed with FreeDecodedPicture) with the
// picture shrunk factorX times across and factorY times down: sides rounded
// up, the blocks at the right and bottom edges as wide as the pixels left.
// False, with reduced empty, when the memory cannot be had.
bool BoxReduce(const DecodedPicture& picture, uint32_t factorX, uint32_t factorY,
               DecodedPicture* reduced);

#endif
