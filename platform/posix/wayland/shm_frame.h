// The shared-memory frame a compositor asks a screen copy to provide: its
// measures come from the compositor, so they are checked before anything is
// sized or mapped from them, and they do not change once checked.
#ifndef GOSSAMIRE_PLATFORM_POSIX_WAYLAND_SHM_FRAME_H
#define GOSSAMIRE_PLATFORM_POSIX_WAYLAND_SHM_FRAME_H

#include <cstddef>
#include <cstdint>

// The largest output side and frame the saver copies: a 16384 x 16384 output
// of 4-byte pixels. The byte limit fits a wl_shm pool's int32_t size, size_t
// and off_t on 32-bit systems too.
constexpr uint32_t MaxFrameSide = 16384;
constexpr uint32_t MaxFrameStride = MaxFrameSide * 4;
constexpr uint64_t MaxFrameBytes = uint64_t{1} << 30;

// Whether a frame of width x height 4-byte pixels, rows stride bytes apart,
// is one to map; if so, writes the pool's size (stride x height) to bytes.
bool ShmFrameBytes(uint32_t width, uint32_t height, uint32_t stride, size_t* bytes);

// The buffer the compositor offers for one copy.
struct ShmFrameOffer {
  bool Offered = false;
  uint32_t Format = 0, Width = 0, Height = 0, Stride = 0;
  // A later offer differed from the first: the buffer already sized (and
  // perhaps mapped) from the first no longer fits, so the copy is given up.
  bool Changed = false;
};

// Takes one buffer event. The first offer counts; a repeat of it changes
// nothing, and one that differs marks the offer Changed and is not kept.
void TakeShmOffer(ShmFrameOffer* offer, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t stride);

// Copies the offered frame out of a mapping of mappedBytes into packed
// top-down rows of 4-byte pixels, bottom row first in the mapping when
// flip, red and blue exchanged when swapRedBlue. Null when the frame's rows
// do not all lie within the mapping, or memory runs out.
uint8_t* RepackShmFrame(const uint8_t* mapped, size_t mappedBytes, const ShmFrameOffer& offer,
                        bool flip, bool swapRedBlue);

#endif
