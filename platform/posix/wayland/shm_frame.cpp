#include "platform/posix/wayland/shm_frame.h"

static_assert(MaxFrameBytes <= INT32_MAX, "a wl_shm pool's size is an int32_t");
static_assert(MaxFrameBytes <= SIZE_MAX, "the mapping's size is a size_t");

bool ShmFrameBytes(uint32_t width, uint32_t height, uint32_t stride, size_t* bytes) {
  if (width < 1 || height < 1 || width > MaxFrameSide || height > MaxFrameSide) return false;
  // Products in 64 bits: none of them may wrap, whatever the compositor sent.
  if (uint64_t{stride} < uint64_t{width} * 4 || stride > MaxFrameStride) return false;
  const uint64_t size = uint64_t{stride} * height;
  if (size > MaxFrameBytes) return false;
  *bytes = static_cast<size_t>(size);
  return true;
}
