// The TGA reader on arbitrary image bytes (wrapped as entry 0 of a valid
// container), then every GL-free conversion of a decoded image to RGBA.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bfly_file.h"
#include "formats/texture_rgba.h"
#include "formats/tga.h"
#include "fuzz/memory_file.h"

namespace {

// The largest texture side common GL drivers report.
constexpr uint32_t MaxSide = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes = WrapEntry(data, size);
  BflyFile file;
  if (!OpenMemory(file, bytes.data(), bytes.size()) || !file.SelectEntry(0)) __builtin_trap();
  TextureImage image;
  if (!ReadTga(image, &file, MaxSide)) {
    if (image.Pixels) __builtin_trap();
    return 0;
  }
  std::vector<uint8_t> rgba(static_cast<std::size_t>(image.Width) * image.Height * 4);
  // A decoded image always converts, in every mode and with itself as its
  // alpha map.
  for (uint32_t mode : {0u, BflyModeColourKey, BflyModeBrightness}) {
    if (!ConvertToRgba(image, mode, rgba.data())) __builtin_trap();
  }
  if (!ConvertToRgbaWithAlphaMap(image, image, rgba.data())) __builtin_trap();
  return 0;
}
