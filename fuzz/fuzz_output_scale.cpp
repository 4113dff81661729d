// The buffer's layout from what a compositor says of an output and a
// surface, on arbitrary numbers: every side stays within 1..MaxSurfaceSide,
// the buffer scale is at least 1, and a buffer shown through a buffer scale
// (no viewport) has sides that are multiples of it, as the protocol requires.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hosts/common/options.h"
#include "hosts/wayland/buffer_layout.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

int32_t Take(const uint8_t* data, std::size_t size, std::size_t* at) {
  int32_t value = 0;
  if (*at + sizeof value <= size) std::memcpy(&value, data + *at, sizeof value);
  *at += sizeof value;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const int width = Take(data, size, &at);
  const int height = Take(data, size, &at);
  ScaleInputs in;
  in.Preferred120 = Take(data, size, &at);
  in.Viewporter = (Take(data, size, &at) & 1) != 0;
  in.Output.Scale = Take(data, size, &at);
  in.Output.ModeWidth = Take(data, size, &at);
  in.Output.ModeHeight = Take(data, size, &at);
  in.Output.Transform = Take(data, size, &at);
  const BufferLayout layout = ChooseBufferLayout(width, height, in);
  Require(layout.Width >= 1 && layout.Width <= MaxSurfaceSide);
  Require(layout.Height >= 1 && layout.Height <= MaxSurfaceSide);
  Require(layout.BufferScale >= 1);
  Require(layout.Viewport || (layout.Width % layout.BufferScale == 0 &&
                              layout.Height % layout.BufferScale == 0));
  Require(!layout.Viewport || in.Viewporter);
  return 0;
}
