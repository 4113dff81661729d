// Swarm::Update, the whole of the butterflies' per-frame work besides
// drawing, for swarms of 10, 50 and 100 butterflies that are all in flight;
// and the posing of one mesh, in one pass and as the three separate steps.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "base/random.h"
#include "bench/swarm/bench_species.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "scene/live.h"
#include "scene/skinning.h"
#include "scene/swarm.h"
#include "settings/settings.h"
#include "support/headless_gl/headless_gl.h"

namespace {

// The GL context, the frustum of a 1280 × 720 frame and the data folder: the
// shipped species when they are built, else a stand-in of grids.
struct Scene {
  HeadlessGl Gl;
  std::string Data = GOSSAMIRE_SHIPPED_DATA;
  std::string Made;  // a folder of our own, removed at exit
  bool Ok = false;

  Scene() {
    char error[256];
    if (!HeadlessGlCreate(1280, 720, &Gl, error, sizeof error)) {
      std::fprintf(stderr, "bench_swarm: %s\n", error);
      return;
    }
    EngineInfo.Width = 1280;
    EngineInfo.Height = 720;
    SetProjection(1.0f);
    PlaceCamera();
    ExtractFrustum();
    if (CountValidFiles(Data.c_str(), "*.bfly") <= 0) {
      char pattern[] = "/tmp/gossamire-bench-XXXXXX";
      if (!mkdtemp(pattern)) return;
      Made = pattern;
      Data = Made + "/";
      if (!WriteGridSpecies(Data, 24)) return;
      std::fprintf(stderr, "bench_swarm: no shipped species in %s; using a grid stand-in\n",
                   GOSSAMIRE_SHIPPED_DATA);
    }
    Ok = true;
  }
  ~Scene() {
    HeadlessGlDestroy(&Gl);
    std::error_code ignored;
    if (!Made.empty()) std::filesystem::remove_all(Made, ignored);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// A swarm of count butterflies, every one released and flying for a while.
bool MakeFlyingSwarm(Swarm& swarm, int count) {
  Scene& scene = TheScene();
  if (!scene.Ok) return false;
  RandomSeed(1234);
  SettingsRecord settings{};
  settings.MaxBFly = count;
  settings.BFlySize = 70;
  std::snprintf(settings.BFlyPath, sizeof settings.BFlyPath, "%s", scene.Data.c_str());
  if (!swarm.Init(SwarmOptionsFrom(settings))) return false;
  for (int frame = 0; frame < 600; ++frame) swarm.Update(FrustumPlanes, 0.75f, 1.0f / 60);
  return true;
}

void BM_SwarmUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Swarm swarm;
  if (!MakeFlyingSwarm(swarm, count)) {
    state.SkipWithError("no swarm");
    return;
  }
  int64_t vertices = 0;
  int released = 0;  // flying or settled: both are posed every frame
  for (int32_t i = 0; i < swarm.ButterflyCount; ++i) {
    if (swarm.Butterflies[i].State == Inactive) continue;
    ++released;
    vertices += swarm.Butterflies[i].VertexCount;
  }
  for (auto _ : state) {
    swarm.Update(FrustumPlanes, 0.75f, 1.0f / 60);
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["released"] = released;
  state.counters["vertices"] = static_cast<double>(vertices);
  // Seconds per butterfly-frame and per vertex-frame (shown as u and n).
  state.counters["per_butterfly"] = benchmark::Counter(
      frames * released, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_vertex"] = benchmark::Counter(
      frames * static_cast<double>(vertices),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwarmUpdate)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// One butterfly's mesh posed with the wings at a new angle every frame.
void PoseBench(benchmark::State& state, bool onePass) {
  Swarm swarm;
  if (!MakeFlyingSwarm(swarm, 1)) {
    state.SkipWithError("no swarm");
    return;
  }
  Butterfly& b = swarm.Butterflies[0];
  const int32_t left = b.Species->LeftWingJoint, right = b.Species->RightWingJoint;
  int frame = 0;
  for (auto _ : state) {
    const float angle = static_cast<float>(70.0 + 60.0 * std::sin(++frame * 0.2));
    b.Poses[left].Animation = MatrixFromEulerDegrees(0, 0, angle);
    b.Poses[right].Animation = MatrixTranspose(b.Poses[left].Animation);
    if (onePass) {
      PoseMesh(b);
    } else {
      UndoSkinning(b);
      ComputeJointMatrices(b);
      ApplySkinning(b);
    }
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = b.VertexCount;
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * b.VertexCount,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_PoseMeshOnePass(benchmark::State& state) { PoseBench(state, true); }
void BM_PoseMeshThreeSteps(benchmark::State& state) { PoseBench(state, false); }
BENCHMARK(BM_PoseMeshOnePass);
BENCHMARK(BM_PoseMeshThreeSteps);

}  // namespace
