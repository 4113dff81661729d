// Times whole frames of the module's frame code (what DrawStuff runs), in
// process, as a host draws them offscreen: set-up, warm-up frames (the swarm
// flies in), then timed frames, each finished on the GPU before the clock
// stops. The settings come from the registry file that GOSSAMIRE_REGISTRY
// names; scripts/bench-frames runs it per setting. --seed fixes the random
// generator after the backdrop is loaded, so that two builds draw the same
// butterflies in the same places (for instruction counts before and after a
// change).
//
//   gossamire_frame_timer [--size WxH] [--warmup N] [--frames N] [--seed N]
//
// Prints one line: "frames N wall-ms mean M median D p95 P cpu-ms mean C".
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/random.h"
#include "hosts/common/clocks.h"
#include "hosts/common/frame_stats.h"
#include "hosts/common/quit_request.h"
#include "base/engine_info.h"
#include "module/frame.h"
#include "support/headless_gl/headless_gl.h"

namespace {

struct Options {
  bool Seeded = false;
  uint32_t Seed = 0;
  int Width = 1280;
  int Height = 720;
  long Warmup = 600;
  long Frames = 300;
  double Step = 1.0 / 60.0;
};

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--seed") && more) {
      o->Seeded = true;
      o->Seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (!std::strcmp(argv[i], "--size") && more) {
      if (std::sscanf(argv[++i], "%dx%d", &o->Width, &o->Height) != 2) return false;
    } else if (!std::strcmp(argv[i], "--warmup") && more) {
      o->Warmup = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--frames") && more) {
      o->Frames = std::atol(argv[++i]);
    } else {
      return false;
    }
  }
  return o->Width > 0 && o->Height > 0 && o->Frames > 0 && o->Warmup >= 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// One whole frame as a host draws it, finished on the GPU.
void DrawOneFrame(double step) {
  RecordTimeStep(step);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFrame();
  glFinish();
}

// The frames that are timed, apart from the warm-up, so that an instruction
// count can be limited to them (valgrind --tool=callgrind
// --toggle-collect=TimedFrame, with LP_NUM_THREADS=0 so llvmpipe rasterises
// on this thread).
__attribute__((noinline)) void TimedFrame(double step) { DrawOneFrame(step); }

// Set-up as the host runs it, one stage per call; the seed, when given, is
// fixed before the swarm is made.
bool SetUp(const Options& o) {
  for (int turn = 0; !RunSetupStage(); ++turn) {
    if (o.Seeded && SetupStage == 3) RandomSeed(o.Seed);
    if (turn > 1000) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: gossamire_frame_timer [--size WxH] [--warmup N] [--frames N] "
                         "[--seed N]\n");
    return 2;
  }
  HeadlessGl gl;
  char reason[256] = "";
  if (!HeadlessGlCreate(o.Width, o.Height, &gl, reason, sizeof reason)) {
    std::fprintf(stderr, "frame timer: %s\n", reason);
    return 1;
  }
  std::printf("renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  EngineInfo.Width = o.Width;
  EngineInfo.Height = o.Height;
  if (!SetUp(o)) {
    std::fprintf(stderr, "frame timer: set-up does not finish\n");
    return 1;
  }
  std::vector<double> wall, cpu;
  for (long f = 0; f < o.Warmup + o.Frames; ++f) {
    const double w0 = WallClockSeconds(), c0 = ThreadCpuSeconds();
    if (f < o.Warmup) {
      DrawOneFrame(o.Step);
    } else {
      TimedFrame(o.Step);
      wall.push_back((WallClockSeconds() - w0) * 1000.0);
      cpu.push_back((ThreadCpuSeconds() - c0) * 1000.0);
    }
  }
  TearDown();
  HeadlessGlDestroy(&gl);
  // A module without butterflies asks to quit during set-up; it still draws
  // its backdrop, which is the baseline this timer is also run for.
  if (QuitRequested()) std::fprintf(stderr, "frame timer: the module asked to quit (ignored)\n");
  std::printf("frames %zu wall-ms mean %.3f median %.3f p95 %.3f cpu-ms mean %.3f\n", wall.size(),
              MeanOf(wall), Median(wall), PercentileOf(wall, 95.0), MeanOf(cpu));
  return 0;
}
