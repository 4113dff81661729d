// The module's whole set-up, stages 0 to 4 as SetupStuff runs them (a
// picture from a folder as the backdrop, so no grab and no grab wait), with
// 100 butterflies in a random mix, which loads every shipped species, then
// the teardown. The counter "species" is how many were loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "base/engine_info.h"
#include "module/frame.h"
#include "scene/swarm.h"
#include "support/headless_gl/headless_gl.h"

namespace {

// A 1280 x 720 24-bit BMP with a soft gradient, as a backdrop picture.
bool WritePicture(const std::string& path) {
  // A row takes 1280 * 3 = 3840 bytes, a multiple of 4, so the rows need no BMP padding; another
  // width could need it. The size comes to 54 + 3840 * 720 = 2764854 bytes.
  const int w = 1280, h = 720, row = w * 3;
  const uint32_t size = 54 + uint32_t(row) * h;
  std::vector<uint8_t> bytes(size, 0);
  // Writes the low byte first, as BMP wants, whatever the byte order of the machine: 1280 is 0x500
  // and becomes 00 05 00 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &bytes[54 + size_t(y) * row + 3 * x];
      // Integer division keeps the ramps within a byte: the first channel ends at 60 + 1279 * 100
      // / 1280 = 159, the second at 189.
      p[0] = uint8_t(60 + x * 100 / w);
      p[1] = uint8_t(90 + y * 100 / h);
      p[2] = 70;
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the expression so that it runs after a short write too, and a failed
  // flush at closing also counts as failure.
  return std::fclose(f) == 0 && ok;
}

// MaxBFly is written in hex: 64 there is the 100 butterflies of the run.
bool WriteSettings(const std::string& path, const std::string& pictures) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
               "\"MaxBFly\"=dword:00000064\n\"WantShadow\"=dword:00000001\n"
               "\"BGType\"=dword:00000002\n\"BGPath\"=\"%s\"\n\"BFly Path\"=\"%s\"\n",
               pictures.c_str(), GOSSAMIRE_SPECIES_DIR);
  return std::fclose(f) == 0;
}

int LoadedSpecies() {
  int loaded = 0;
  // The null test on TheSwarm sits in the loop condition, so without a swarm the result is 0.
  for (int32_t i = 0; TheSwarm && i < TheSwarm->SpeciesCount; ++i) loaded += TheSwarm->Slots[i].Loaded;
  return loaded;
}

void FullSetup(benchmark::State& state) {
  int loaded = 0, shipped = 0;
  for (auto _ : state) {
    // Each iteration has to start from stage 0 again, since the stage and the done flag are
    // globals that still hold the end state of the previous round.
    SetupStage = 0;
    SetupDone = false;
    GrabDelay = 0;
    while (!RunSetupStage()) {
    }
    // The counts are read while the swarm is still up, so before TearDown, and with the clock
    // stopped so that only set-up and teardown are timed.
    state.PauseTiming();
    loaded = LoadedSpecies();
    shipped = TheSwarm ? TheSwarm->SpeciesCount : 0;
    state.ResumeTiming();
    TearDown();
  }
  state.counters["species"] = loaded;
  // Without the test for 0, a run that found no species would pass as 0 of 0 loaded. The figures
  // are those of the last iteration.
  if (loaded != shipped || shipped == 0) state.SkipWithError("not every species was loaded");
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/bench_setup_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  // The slash at the end matters: file names are appended to this string directly.
  const std::string pictures = std::string(folder) + "/";
  const std::string settings = pictures + "settings.reg";
  if (!WritePicture(pictures + "backdrop.bmp") || !WriteSettings(settings, pictures)) return 1;
  // Has to be set before the benchmarks run, as the set-up inside them reads its settings through
  // it.
  setenv("GOSSAMIRE_REGISTRY", settings.c_str(), 1);

  HeadlessGl gl;
  char error[256];
  if (!HeadlessGlCreate(64, 64, &gl, error, sizeof error)) {
    std::fprintf(stderr, "bench_setup: %s\n", error);
    return 1;
  }
  EngineInfo.Width = 1280;
  EngineInfo.Height = 720;
  benchmark::RegisterBenchmark("SetupStages0To4/AllShippedSpecies", FullSetup)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HeadlessGlDestroy(&gl);
  std::remove(settings.c_str());
  std::remove((pictures + "backdrop.bmp").c_str());
  // rmdir removes only an empty folder, so both files go first.
  rmdir(folder);
  return 0;
}
