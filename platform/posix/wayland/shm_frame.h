// The shared-memory frame a compositor asks a screen copy to provide: its
// measures come from the compositor, so they are checked before anything is
// sized or mapped from them.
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

#endif
