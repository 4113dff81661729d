// bfly make on a 4000 × 3000 JPEG of the shipped peacock, wings spread over
// a mottled backdrop: the decode, the making of the species from the decoded
// picture, and the whole command from the picture file to the .bfly file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/posix/picture/picture_decode.h"
#include "tests/support/jpeg_writer.h"
#include "tools/bfly/make/make_species.h"
#include "tools/bfly/make/picture.h"
#include "tools/bflywrite/bfly_writer.h"
#include "tools/looks/looks.h"

namespace {

// The butterfly is a square of 2400 pixels. Centred, it leaves 800 pixels of backdrop left and
// right and 300 above and below.
constexpr int kWidth = 4000, kHeight = 3000, kButterfly = 2400;

// MakePhoto fills these before a benchmark runs. Decode reads the bytes in memory, while the other
// two benchmarks start from the file at PicturePath.
std::vector<uint8_t> Jpeg;
std::string PicturePath, OutPath;


// The photo: the peacock drawn from above, scaled up over soft blotches
// of greens and browns with a little grain, as a camera's JPEG at 90.
bool MakePhoto(std::string* error) {
  std::vector<uint8_t> top;
  if (!RenderTopView(std::string(GOSSAMIRE_SPECIES_DIR) + "Peacock.bfly", 600, &top, error)) {
    return false;
  }
  // layer borrows the memory of top without copying, so top has to stay alive and unresized until
  // the resize has written big.
  cv::Mat layer(600, 600, CV_8UC4, top.data()), big;
  cv::resize(layer, big, cv::Size(kButterfly, kButterfly), 0, 0, cv::INTER_LINEAR);
  // The fixed seed gives the same blotches and grain on each run, so timings of different runs
  // compare the same picture.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // One value per 250 x 250 pixels of the photo: the cubic enlargement of this 16 x 12 grid is
  // what makes the blotches soft.
  cv::Mat coarse(12, 16, CV_32FC3), back;
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) {
      // t slides the hue from green (70, 110, 50) at 0 to brown (130, 90, 60) at 1; k scales the
      // brightness from 0.6 to 1.1.
      const float t = u(rng), k = 0.6f + 0.5f * u(rng);
      coarse.at<cv::Vec3f>(y, x) = cv::Vec3f(70 + 60 * t, 110 - 20 * t, 50 + 10 * t) * k;
    }
  }
  cv::resize(coarse, back, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_CUBIC);
  cv::Mat rgb(kHeight, kWidth, CV_8UC3);
  std::normal_distribution<float> grain(0.0f, 4.0f);
  const int left = (kWidth - kButterfly) / 2, top0 = (kHeight - kButterfly) / 2;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int bx = x - left, by = y - top0;
      const bool inside = bx >= 0 && by >= 0 && bx < kButterfly && by < kButterfly;
      const cv::Vec4b p = inside ? big.at<cv::Vec4b>(by, bx) : cv::Vec4b(0, 0, 0, 0);
      const float a = p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) {
        // Blends by alpha: a butterfly value of 200 at alpha 51 (a = 0.2) over a backdrop of 100
        // gives 40 + 80 = 120, plus grain. Grain and cubic overshoot can leave 0 to 255, hence the
        // saturating cast below.
        const float v = p[c] * a + back.at<cv::Vec3f>(y, x)[c] * (1 - a) + grain(rng);
        rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uint8_t>(v);
      }
    }
  }
  Jpeg = EncodeJpeg(rgb.ptr<uint8_t>(0), rgb.cols, rgb.rows, 3, rgb.step, JpegAtQuality(90));
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char folder[] = "/tmp/bench-make-XXXXXX";
  if (!mkdtemp(folder)) return false;
  PicturePath = std::string(folder) + "/photo.jpg";
  OutPath = std::string(folder) + "/Made.bfly";
  std::FILE* f = std::fopen(PicturePath.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(Jpeg.data(), 1, Jpeg.size(), f) == Jpeg.size();
  // fclose comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may only fail to reach the disk here.
  return std::fclose(f) == 0 && written;
}

void Decode(benchmark::State& state) {
  for (auto _ : state) {
    DecodedPicture p;
    if (!DecodePicture(Jpeg.data(), Jpeg.size(), &p)) state.SkipWithError("no picture");
    FreeDecodedPicture(&p);
  }
}

void MakeFromDecoded(benchmark::State& state) {
  RgbaPicture picture;
  std::string error;
  // Read outside the timed loop, so neither file access nor decoding counts towards this
  // benchmark.
  if (!ReadRgbaPicture(PicturePath, &picture, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    MakeOptions options;
    options.Name = "Made";
    BflyWriteSpec layout;
    MakeReport report;
    std::string found;
    if (!MakeSpeciesFromPicture(picture, options, &layout, &report, &found)) {
      state.SkipWithError(found.c_str());
      break;
    }
  }
}

// What `bfly make photo.jpg --name Made -o Made.bfly` does, without the
// process start.
void WholeCommand(benchmark::State& state) {
  for (auto _ : state) {
    RgbaPicture picture;
    std::string error;
    MakeOptions options;
    options.Name = "Made";
    BflyWriteSpec layout;
    MakeReport report;
    // The chain stops at the first step that fails, so error holds that step's message.
    if (!ReadRgbaPicture(PicturePath, &picture, &error) ||
        !MakeSpeciesFromPicture(picture, options, &layout, &report, &error) ||
        !WriteBflyFile(OutPath, layout, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!MakePhoto(&error)) {
    std::fprintf(stderr, "bench_make: no photo: %s\n", error.c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("BflyMake/DecodeJpeg4000x3000", Decode)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BflyMake/MakeFromDecoded", MakeFromDecoded)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BflyMake/WholeCommand", WholeCommand)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // rmdir removes only an empty folder, so both files go first. Made.bfly may not exist, for
  // instance when a filter leaves out WholeCommand; the failed remove is then ignored.
  std::remove(PicturePath.c_str());
  std::remove(OutPath.c_str());
  rmdir(PicturePath.substr(0, PicturePath.rfind('/')).c_str());
  return 0;
}
