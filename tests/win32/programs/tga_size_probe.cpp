// Run under Wine against the module's own TGA decoder as built for Windows.
// A run-length TGA of 32768 × 32768 four-byte pixels needs 2^32 bytes: on a
// 32-bit build that is more than the address space holds (and, computed in a
// 32-bit size_t, wraps to 0), so the decoder must refuse it as out of memory
// before it allocates or writes anything. A small image still decodes.
//   tga_size_probe.exe <work folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/bfly_file.h"
#include "formats/tga.h"

namespace {

int Failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++Failures;
}

void U8(std::FILE* f, uint32_t v) { std::fputc(static_cast<int>(v & 0xFF), f); }
void U16(std::FILE* f, uint32_t v) { U8(f, v); U8(f, v >> 8); }
void U32(std::FILE* f, uint32_t v) { U16(f, v & 0xFFFF); U16(f, v >> 16); }

// A data file whose entry 0 (the model) is empty and entry 1 is a run-length
// 32-bit TGA of width × height pixels, all of one colour (blue, green, red,
// alpha as stored), in packets of 128. width × height must be a multiple of 128.
bool WriteRunLengthImage(const std::string& path, uint32_t width, uint32_t height,
                         const uint8_t stored[4]) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint64_t packets = static_cast<uint64_t>(width) * height / 128;
  const uint32_t table = BflyHeaderSize;
  const uint32_t data = table + 2 * BflyEntrySize;
  const uint32_t length = static_cast<uint32_t>(data + 18 + packets * 5);
  const char name[40] = "Size probe";
  std::fwrite(name, 1, sizeof name, f);
  std::fwrite("BFLY", 1, 4, f);
  U8(f, 0);  // version 1.0
  U8(f, 1);
  U16(f, 0);
  U32(f, 0);  // flags
  U32(f, 2);  // entries
  U32(f, ~length);
  U32(f, table);
  U8(f, 0);
  U8(f, 100);  // model scale
  U8(f, 0);    // no alpha map
  U8(f, 0);
  const uint32_t entries[2][4] = {{0, data, 0, 0}, {0, data, 1, 0}};
  for (const auto& entry : entries)
    for (uint32_t v : entry) U32(f, v);
  // The TGA: type 10, no identification, no colour map, zero origin.
  const uint8_t header[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::fwrite(header, 1, sizeof header, f);
  U16(f, width);
  U16(f, height);
  U8(f, 32);
  U8(f, 0);
  std::vector<uint8_t> chunk;
  for (int k = 0; k < 4096; ++k) chunk.insert(chunk.end(), {0xFF, stored[0], stored[1], stored[2], stored[3]});
  for (uint64_t left = packets; left > 0;) {
    const uint64_t n = left < 4096 ? left : 4096;
    std::fwrite(chunk.data(), 5, static_cast<std::size_t>(n), f);
    left -= n;
  }
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

TgaStatus Decode(const std::string& path, TextureImage& image) {
  BflyFile file;
  if (!file.Open(path.c_str()) || !file.SelectEntry(1)) return TgaStatus::NoFile;
  return DecodeTga(image, &file, 65535);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: tga_size_probe <work folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const uint8_t stored[4] = {0x10, 0x20, 0x30, 0x40};  // blue, green, red, alpha

  const std::string small = folder + "\\small.bfly";
  Check(WriteRunLengthImage(small, 256, 64, stored), "writes a 256 x 64 image");
  TextureImage image;
  const TgaStatus smallStatus = Decode(small, image);
  Check(smallStatus == TgaStatus::Ok && image.Pixels && image.Pixels[0] == 0x30 &&
            image.Pixels[1] == 0x20 && image.Pixels[2] == 0x10 &&
            image.Pixels[256 * 64 * 4 - 1] == 0x40,
        "a 256 x 64 image decodes to red, green, blue, alpha");
  std::remove(small.c_str());

  const std::string big = folder + "\\big.bfly";
  Check(WriteRunLengthImage(big, 32768, 32768, stored), "writes a 32768 x 32768 image (40 MiB)");
  TextureImage huge;
  const TgaStatus bigStatus = Decode(big, huge);
  Check(bigStatus == TgaStatus::OutOfMemory && !huge.Pixels,
        std::string("a 32768 x 32768 x 4-byte image is refused: \"") + TgaStatusText(bigStatus) +
            "\"");
  std::remove(big.c_str());

  std::printf("%d check(s) failed\n", Failures);
  return Failures == 0 ? 0 : 1;
}
