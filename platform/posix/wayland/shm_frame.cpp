/*
 * Turns an offered frame into packed pixels: the first offer is kept, its measures are checked to
 * size the pool, and the copy checks them again, against the mapping's size, before it touches a
 * row.
 */
#include "platform/posix/wayland/shm_frame.h"

#include <cstdlib>
#include <cstring>

static_assert(MaxFrameBytes <= INT32_MAX, "a wl_shm pool's size is an int32_t");
static_assert(MaxFrameBytes <= SIZE_MAX, "the mapping's size is a size_t");

bool ShmFrameBytes(uint32_t width, uint32_t height, uint32_t stride, size_t* bytes) {
  if (width < 1 || height < 1 || width > MaxFrameSide || height > MaxFrameSide) return false;
  // Products in 64 bits: none of them may wrap, whatever the compositor sent.
  if (uint64_t{stride} < uint64_t{width} * 4 || stride > MaxFrameStride) return false;
  // At the limits, 65536 x 16384 gives exactly 2^30, which still passes.
  const uint64_t size = uint64_t{stride} * height;
  if (size > MaxFrameBytes) return false;
  *bytes = static_cast<size_t>(size);
  return true;
}

void TakeShmOffer(ShmFrameOffer* offer, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t stride) {
  if (!offer->Offered) {
    offer->Offered = true;
    offer->Format = format;
    offer->Width = width;
    offer->Height = height;
    offer->Stride = stride;
    return;
  }
  if (format != offer->Format || width != offer->Width || height != offer->Height ||
      stride != offer->Stride) {
    offer->Changed = true;
  }
}

uint8_t* RepackShmFrame(const uint8_t* mapped, size_t mappedBytes, const ShmFrameOffer& offer,
                        bool flip, bool swapRedBlue) {
  size_t frameBytes = 0;
  if (!ShmFrameBytes(offer.Width, offer.Height, offer.Stride, &frameBytes) ||
      frameBytes > mappedBytes) {
    return nullptr;
  }
  // Row padding is dropped: at width 100 and stride 512, 400 bytes of each row are kept.
  const size_t rowBytes = static_cast<size_t>(offer.Width) * 4;
  // The buffer comes from malloc, so the caller releases it with std::free.
  auto* pixels = static_cast<uint8_t*>(std::malloc(rowBytes * offer.Height));
  if (!pixels) return nullptr;
  for (uint32_t y = 0; y < offer.Height; ++y) {
    // With flip and height 3, rows 2, 1, 0 are read in turn.
    const uint32_t row = flip ? offer.Height - 1 - y : y;
    const uint8_t* from = mapped + static_cast<size_t>(row) * offer.Stride;
    uint8_t* to = pixels + rowBytes * y;
    std::memcpy(to, from, rowBytes);
    if (!swapRedBlue) continue;
    for (size_t x = 0; x < rowBytes; x += 4) {
      // Bytes 0 and 2 of each pixel trade places; 1 and 3 stay.
      const uint8_t red = to[x];
      to[x] = to[x + 2];
      to[x + 2] = red;
    }
  }
  return pixels;
}
