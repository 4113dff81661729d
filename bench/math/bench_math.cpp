// The per-vertex and per-joint kernels of the math kit over arrays the size of
// a few butterfly meshes.

#include <vector>

#include <benchmark/benchmark.h>

#include "math/matrix4.h"

namespace {

// The periods 37, 23 and 11 share no factor, so a point first repeats after 9361 entries, beyond
// the 4096 used here. x spans -9 to 9, y -3 to 2.5 and z -8 to 7.
std::vector<Vec3> Points(int n) {
  std::vector<Vec3> points(n);
  for (int i = 0; i < n; ++i) {
    points[i] = Vec3{(i % 37) * 0.5f - 9.0f, (i % 23) * 0.25f - 3.0f, (i % 11) * 1.5f - 8.0f};
  }
  return points;
}

// Depends on i alone, so runs are repeatable: Pose(5) has the angles 35, -25 and 55 degrees and
// the translation (0.5, -2, 39.75).
Matrix4 Pose(int i) {
  Matrix4 m = MatrixFromEulerDegrees(i * 7.0f, i * 3.0f - 40.0f, i * 11.0f);
  MatrixSetTranslation(m, i * 0.1f, -2.0f, 40.0f - i * 0.05f);
  return m;
}

void BM_MatrixTransformPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Vec3> in = Points(n);
  std::vector<Vec3> out(n);
  const Matrix4 m = Pose(5);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) out[i] = MatrixTransformPoint(m, in[i]);
    // These two calls make the compiler treat the results as used; without them it could drop the
    // loop being timed.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MatrixTransformPoint)->Arg(4096);

// Into a joint's rest frame: untranslate, then unrotate.
void BM_MatrixInverseTransform(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Vec3> in = Points(n);
  std::vector<Vec3> out(n);
  const Matrix4 m = Pose(5);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      // Undoes a rotation followed by a translation, so the translation must come off before the
      // rotation is reversed.
      out[i] = MatrixInverseRotateVector(m, MatrixInverseTranslatePoint(m, in[i]));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MatrixInverseTransform)->Arg(4096);

void BM_MatrixMultiply(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Matrix4> local(n), out(n);
  // The local poses are built before timing starts, leaving only the multiplications in the
  // measurement.
  for (int i = 0; i < n; ++i) local[i] = Pose(i);
  const Matrix4 parent = Pose(3);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) out[i] = MatrixMultiply(parent, local[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MatrixMultiply)->Arg(2048);

}  // namespace
