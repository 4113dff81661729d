// Load time of every shipped species: container, model, preparation,
// textures uploaded to GL, skeleton and template, then the release.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/texture_upload.h"
#include "scene/species.h"
#include "settings/file_search.h"
#include "support/headless_gl/headless_gl.h"

namespace {

// One slot serves all iterations, so each load starts from what ReleaseSpecies left behind, and
// the release is part of the measured time.
void LoadAndRelease(benchmark::State& state, std::string fileName) {
  SpeciesSlot slot;
  std::snprintf(slot.FileName, sizeof slot.FileName, "%s", fileName.c_str());
  for (auto _ : state) {
    if (!LoadSpecies(slot, GOSSAMIRE_SPECIES_DIR, 0.7f, GlTextureMaker())) {
      state.SkipWithError("the species did not load");
      // SkipWithError does not leave the loop body by itself; the break keeps ReleaseSpecies from
      // running on a slot whose load failed.
      break;
    }
    ReleaseSpecies(slot);
  }
}

// Listed the way the swarm lists its data folder.
std::vector<std::string> ShippedSpecies() {
  std::vector<std::string> names;
  // The count is taken once and each file is then fetched by its position; a position that yields
  // no file is left out.
  const int count = CountMatchingFiles(GOSSAMIRE_SPECIES_DIR, "*.bfly");
  for (int n = 0; n < count; ++n) {
    char name[260];
    if (FindNthMatchingFile(GOSSAMIRE_SPECIES_DIR, name, "*.bfly", n)) names.push_back(name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  HeadlessGl gl;
  char error[256];
  if (!HeadlessGlCreate(64, 64, &gl, error, sizeof error)) {
    std::fprintf(stderr, "bench_species: %s\n", error);
    return 1;
  }
  // The names are known only at run time, so each file is registered here as a benchmark of its
  // own. The GL context is made before and destroyed after the runs because loading uploads
  // textures.
  for (const std::string& name : ShippedSpecies()) {
    benchmark::RegisterBenchmark(("LoadSpecies/" + name).c_str(), LoadAndRelease, name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HeadlessGlDestroy(&gl);
  return 0;
}
