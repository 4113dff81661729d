#include "platform/posix/picture/exif_orientation.h"

#include <cstring>

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ShortType = 3;
constexpr size_t ExifHeaderBytes = 6;  // "Exif\0\0"
constexpr size_t EntryBytes = 12;

// The TIFF block after the Exif header: every read is checked against it.
struct Tiff {
  const uint8_t* Data;
  size_t Size;
  bool BigEndian;
};

bool Read16(const Tiff& t, size_t at, uint16_t* value) {
  if (at > t.Size || t.Size - at < 2) return false;
  const uint8_t* p = t.Data + at;
  *value = t.BigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                       : static_cast<uint16_t>(p[1] << 8 | p[0]);
  return true;
}

bool Read32(const Tiff& t, size_t at, uint32_t* value) {
  uint16_t a = 0, b = 0;
  if (!Read16(t, at, &a) || !Read16(t, at + 2, &b)) return false;
  *value = t.BigEndian ? uint32_t{a} << 16 | b : uint32_t{b} << 16 | a;
  return true;
}

}  // namespace

int ExifOrientation(const uint8_t* segment, size_t size) {
  if (!segment || size < ExifHeaderBytes || std::memcmp(segment, "Exif\0\0", 6) != 0) return 1;
  Tiff t{segment + ExifHeaderBytes, size - ExifHeaderBytes, false};
  if (t.Size < 8) return 1;
  if (std::memcmp(t.Data, "MM", 2) == 0) {
    t.BigEndian = true;
  } else if (std::memcmp(t.Data, "II", 2) != 0) {
    return 1;
  }
  uint16_t magic = 0, entries = 0;
  uint32_t ifd0 = 0;
  if (!Read16(t, 2, &magic) || magic != 42 || !Read32(t, 4, &ifd0) ||
      !Read16(t, ifd0, &entries)) {
    return 1;
  }
  // Only IFD0 is read, so no chain of IFD offsets is ever followed. An
  // entry count beyond the segment stops at its end.
  for (size_t i = 0; i < entries; ++i) {
    const size_t at = size_t{ifd0} + 2 + i * EntryBytes;
    uint16_t tag = 0, type = 0, value = 0;
    uint32_t count = 0;
    if (!Read16(t, at, &tag) || !Read16(t, at + 2, &type) || !Read32(t, at + 4, &count) ||
        !Read16(t, at + 8, &value)) {
      return 1;
    }
    if (tag != OrientationTag) continue;
    // One SHORT, held in the entry itself; anything else is not a real tag.
    if (type != ShortType || count != 1 || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}
