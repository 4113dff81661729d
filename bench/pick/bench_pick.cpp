// Set-up's pick of a random backdrop picture in a folder of 100,000 files:
// 40,000 .jpg, 20,000 .gif, 20,000 .bmp and 20,000 others (.png, .txt), as a
// photo archive might hold. The counter "pictures" is how many may be drawn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "backdrop/backdrop.h"
#include "base/random.h"

namespace {

constexpr int FileCount = 100000;
const char* const Extensions[] = {".jpg", ".JPG", ".gif", ".bmp", ".png", ".jpg", ".Gif", ".BMP",
                                  ".txt", ".jpg"};

bool MakeFiles(const std::string& folder) {
  char name[64];
  for (int i = 0; i < FileCount; ++i) {
    std::snprintf(name, sizeof name, "picture-%06d%s", (i * 7919) % FileCount, Extensions[i % 10]);
    const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

void Pick(benchmark::State& state, const std::string* folder) {
  RandomSeed(1);
  char name[260] = "";
  for (auto _ : state) {
    if (!PickRandomPicture(folder->c_str(), name)) state.SkipWithError("nothing was picked");
    benchmark::DoNotOptimize(name);
  }
  state.counters["pictures"] = FileCount * 8 / 10;
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/bench_pick_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = std::string(pattern) + "/";
  const bool made = MakeFiles(folder);
  if (made) {
    benchmark::RegisterBenchmark("PickRandomPicture/100000Files", Pick, &folder)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return made ? 0 : 1;
}
