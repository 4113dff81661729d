// Thin pictures on their whole way to the backdrop: loaded from a file and
// rendered into the 512 x 512 bitmap in a child process whose address space
// may grow by at most 600 MB. A side over 65,535 is refused; anything
// within the limits is shown, its two halves where they belong.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "tests/platform/posix/picture/fixtures.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint64_t MemoryLimit = uint64_t{600} << 20;
constexpr int32_t BitmapSide = 512;
// Left or top, right or bottom, as MakeHalves paints them.
constexpr uint32_t First = 0xFF0000, Second = 0x0000FF;

// What the child saw: a crash or a hang ends it by a signal instead.
enum Outcome { Refused = 10, Shown = 11, NotRendered = 12, WrongPixels = 13 };

const char* Describe(int outcome) {
  switch (outcome) {
    case Refused: return "refused";
    case Shown: return "shown";
    case NotRendered: return "loaded but not rendered";
    case WrongPixels: return "rendered wrong";
    default: return "killed by a signal";
  }
}

uint64_t AddressSpace() {
  unsigned long pages = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f && std::fscanf(f, "%lu", &pages) != 1) pages = 0;
  if (f) std::fclose(f);
  return uint64_t{pages} * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs body in a child that may take MemoryLimit more address space than it
// starts with; its exit code, or -1 when a signal ended it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlim_t limit = AddressSpace() + MemoryLimit;
    const rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(1);
    alarm(120);  // a hang ends the child, not the test run
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Near(const uint8_t* bgrx, uint32_t rgb) {
  const int want[3] = {static_cast<int>(rgb & 255), static_cast<int>(rgb >> 8 & 255),
                       static_cast<int>(rgb >> 16)};
  for (int c = 0; c < 3; ++c) {
    if (std::abs(bgrx[c] - want[c]) > 24) return false;
  }
  return true;
}

// The first colour a quarter in from the left (or top), the second a
// quarter in from the right (or bottom). Bitmap rows are bottom-up.
bool HalvesInPlace(const uint8_t* bits, bool across) {
  auto at = [bits](int x, int topRow) {
    return bits + (static_cast<size_t>(BitmapSide - 1 - topRow) * BitmapSide + x) * 4;
  };
  const int nearSide = BitmapSide / 8, farSide = BitmapSide - 1 - BitmapSide / 8;
  const int middle = BitmapSide / 2;
  return across ? Near(at(nearSide, middle), First) && Near(at(farSide, middle), Second)
                : Near(at(middle, nearSide), First) && Near(at(middle, farSide), Second);
}

int LoadAndRender(const std::string& path, bool across) {
  PlatformPicture* picture = PlatformLoadPicture(path.c_str());
  if (!picture) return Refused;
  int32_t himetricWidth = 0, himetricHeight = 0;
  PlatformMeasurePicture(picture, &himetricWidth, &himetricHeight);
  uint8_t* bits = nullptr;
  PlatformBitmap* bitmap = PlatformRenderPicture(picture, himetricWidth, himetricHeight,
                                                 BitmapSide, BitmapSide, &bits);
  const int outcome = !bitmap ? NotRendered : HalvesInPlace(bits, across) ? Shown : WrongPixels;
  PlatformDeleteBitmap(bitmap);
  PlatformReleasePicture(picture);
  return outcome;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  if (bytes.empty()) return false;  // the encoder refused
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// A 1-bit BMP (colour 0 First, 1 Second) of its header and palette alone;
// its rows follow.
Bytes BmpHead(uint32_t width, int32_t height, uint64_t pixelBytes) {
  Bytes b = {'B', 'M'};
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(62 + pixelBytes), 4), put(0, 4), put(62, 4);
  put(40, 4), put(width, 4), put(static_cast<uint32_t>(height), 4), put(1, 2), put(1, 2);
  put(0, 4), put(0, 4), put(2835, 4), put(2835, 4), put(2, 4), put(0, 4);
  put(First, 4), put(Second, 4);  // blue, green, red, 0 in memory
  return b;
}

// Every row stays a hole in the file: the picture is of colour 0 alone.
bool WriteSparseBmp(const std::string& path, uint32_t width, int32_t height) {
  const uint64_t stride = (uint64_t{width} + 31) / 32 * 4;
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
  const Bytes head = BmpHead(width, height, stride * rows);
  if (!WriteFile(path, head)) return false;
  return truncate(path.c_str(), static_cast<off_t>(head.size() + stride * rows)) == 0;
}

// Bottom-up rows, the left or top half colour 0, the rest colour 1.
bool WriteHalvesBmp(const std::string& path, uint32_t width, uint32_t height, bool across) {
  const size_t stride = (size_t{width} + 31) / 32 * 4;
  Bytes file = BmpHead(width, static_cast<int32_t>(height), uint64_t{stride} * height);
  const Bytes zeros(stride, 0);
  Bytes secondHalf(stride, 0), ones(stride, 0);
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    ones[x / 8] |= bit;
    if (x >= width / 2) secondHalf[x / 8] |= bit;
  }
  file.reserve(file.size() + stride * height);
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    const Bytes& line = across ? secondHalf : y >= height / 2 ? ones : zeros;
    file.insert(file.end(), line.begin(), line.end());
  }
  return WriteFile(path, file);
}

Bytes HalvesJpeg(uint32_t width, uint32_t height, bool across) {
  Bytes rgb(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = (across ? x >= width / 2 : y >= height / 2) ? Second : First;
      uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
      p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
  return EncodeJpeg(rgb.data(), width, height, 3, size_t{width} * 3);
}

struct Row {
  const char* Name;
  std::function<bool(const std::string&)> Write;
  bool Across;
};

void ExpectOutcome(const Row& row, int expected) {
  SCOPED_TRACE(row.Name);
  TempFolder temp;
  const std::string path = temp.File("picture");
  ASSERT_TRUE(row.Write(path));
  const int outcome = InChild([&] { return LoadAndRender(path, row.Across); });
  EXPECT_EQ(outcome, expected) << Describe(outcome);
}

TEST(ThinPicture, ASideOver65535IsRefusedWithinTheMemoryLimit) {
  const Row rows[] = {
      {"BMP 67,108,864 x 1 (8 MB)", [](const std::string& p) {
         return WriteSparseBmp(p, 1u << 26, 1);
       }, true},
      {"BMP 1 x 60,000,000 (a hole of 240 MB)", [](const std::string& p) {
         return WriteSparseBmp(p, 1, 60000000);
       }, false},
      {"BMP 65,536 x 1", [](const std::string& p) { return WriteSparseBmp(p, 65536, 1); }, true},
      {"BMP 1 x 65,536 top-down", [](const std::string& p) {
         return WriteSparseBmp(p, 1, -65536);
       }, false},
      {"PNG 1,000,000 x 1", [](const std::string& p) {
         return WriteFile(p, PngFile(MakeHalves(1000000, 1, true), {PngLayout::Palette}).File);
       }, true},
      {"PNG 1 x 65,536", [](const std::string& p) {
         return WriteFile(p, PngFile(MakeHalves(1, 65536, false), {PngLayout::Palette}).File);
       }, false},
  };
  for (const Row& row : rows) ExpectOutcome(row, Refused);
}

// GIF and JPEG hold sides of 16 bits (libjpeg takes up to 65,500), WebP up
// to 16,383: none can go over the limit, so their thinnest are shown.
TEST(ThinPicture, TheThinnestWithinTheLimitsAreShownWithinTheMemoryLimit) {
  const Row rows[] = {
      {"BMP 65,535 x 1", [](const std::string& p) { return WriteHalvesBmp(p, 65535, 1, true); },
       true},
      {"BMP 1 x 65,535", [](const std::string& p) { return WriteHalvesBmp(p, 1, 65535, false); },
       false},
      {"BMP 65,535 x 1,024: the pixel limit", [](const std::string& p) {
         return WriteHalvesBmp(p, 65535, 1024, true);
       }, true},
      {"BMP 1,024 x 65,535: the pixel limit", [](const std::string& p) {
         return WriteHalvesBmp(p, 1024, 65535, false);
       }, false},
      {"PNG 65,535 x 1", [](const std::string& p) {
         return WriteFile(p, PngFile(MakeHalves(65535, 1, true), {PngLayout::Palette}).File);
       }, true},
      {"PNG 1 x 65,535", [](const std::string& p) {
         return WriteFile(p, PngFile(MakeHalves(1, 65535, false), {PngLayout::Palette}).File);
       }, false},
      {"GIF 65,535 x 1", [](const std::string& p) {
         return WriteFile(p, GifFile(MakeHalves(65535, 1, true), {}).File);
       }, true},
      {"GIF 1 x 65,535", [](const std::string& p) {
         return WriteFile(p, GifFile(MakeHalves(1, 65535, false), {}).File);
       }, false},
      {"JPEG 65,500 x 16", [](const std::string& p) {
         return WriteFile(p, HalvesJpeg(65500, 16, true));
       }, true},
      {"JPEG 16 x 65,500", [](const std::string& p) {
         return WriteFile(p, HalvesJpeg(16, 65500, false));
       }, false},
      {"WebP 16,383 x 1", [](const std::string& p) {
         return WriteFile(p, WebpFile(MakeHalves(16383, 1, true)).File);
       }, true},
      {"WebP 1 x 16,383", [](const std::string& p) {
         return WriteFile(p, WebpFile(MakeHalves(1, 16383, false)).File);
       }, false},
  };
  for (const Row& row : rows) ExpectOutcome(row, Shown);
}

}  // namespace
