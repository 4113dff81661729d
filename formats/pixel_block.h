// The size of a block of pixels, computed so that it cannot wrap: on a 32-bit
// build width × height × bytes per pixel overflows size_t (a 32768 × 32768
// image of 4-byte pixels is 2^32 bytes, which wraps to 0).
#ifndef GOSSAMIRE_FORMATS_PIXEL_BLOCK_H
#define GOSSAMIRE_FORMATS_PIXEL_BLOCK_H

#include <cstddef>
#include <cstdint>

// The largest single object this build's address space can hold.
constexpr uint64_t MaxBlockBytes = static_cast<uint64_t>(PTRDIFF_MAX);

// True with bytes = width × height × bytesPerPixel when that is at most limit;
// false, bytes untouched, when the block would be larger.
bool PixelBlockBytes(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::size_t& bytes,
                     uint64_t limit = MaxBlockBytes);

#endif
