// The container reader on arbitrary bytes: Open, then every entry selected and
// read, then the species loader's order of readers (the model at entry 0, an
// image at every other entry) without a GL.
#include <cstddef>
#include <cstdint>

#include "formats/bfly_file.h"
#include "formats/ms3d.h"
#include "formats/tga.h"
#include "fuzz/memory_file.h"

namespace {

constexpr uint32_t MaxSide = 1024;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Selects and reads every entry; once a read has failed nothing may be
// selected or read any more.
void ReadEveryEntry(BflyFile& file) {
  const int32_t count = static_cast<int32_t>(file.Header.EntryCount);
  Check(!file.SelectEntry(-1) && !file.SelectEntry(count));
  uint8_t buffer[300];
  for (int32_t i = 0; i < count && !file.IsFailed(); ++i) {
    Check(file.SelectEntry(i));
    // A varying length, so reads end at every distance from the file's end.
    const std::size_t length = (file.Entries[i].Kind + 7u * i) % sizeof buffer;
    file.Read(buffer, length);
  }
  if (file.IsFailed()) {
    uint8_t byte = 0;
    Check(!file.Read(&byte, 1));
    for (int32_t i = 0; i < count; ++i) Check(!file.SelectEntry(i));
  }
}

void ReadLikeSpeciesLoader(BflyFile& file) {
  if (!file.SelectEntry(0)) return;
  Ms3dModel model;
  if (ParseMs3d(model, file) != Ms3dStatus::Ok) return;
  for (uint32_t i = 1; i < file.Header.EntryCount; ++i) {
    TextureImage image;
    if (!file.SelectEntry(static_cast<int32_t>(i))) return;
    if (DecodeTga(image, &file, MaxSide) != TgaStatus::Ok) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  BflyFile file;
  if (!OpenMemory(file, data, size)) {
    Check(!file.IsOpen() && !file.Entries && file.Error != BflyError::None);
    return 0;
  }
  Check(file.FileLength == static_cast<int32_t>(size));
  Check(file.Header.Name[sizeof file.Header.Name - 1] == '\0');
  ReadEveryEntry(file);
  BflyFile again;
  if (OpenMemory(again, data, size)) ReadLikeSpeciesLoader(again);
  return 0;
}
