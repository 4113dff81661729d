// Times whole frames of the module as a host draws them offscreen: set-up,
// warm-up frames (the swarm flies in), then timed frames, each finished on
// the GPU before the clock stops. The settings come from the registry file
// that GOSSAMIRE_REGISTRY names; scripts/bench-frames runs it per setting.
//
//   gossamire_frame_timer [--module PATH] [--size WxH] [--warmup N] [--frames N]
//
// Prints one line: "frames N wall-ms mean M median D p95 P cpu-ms mean C".
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/frame_stats.h"
#include "hosts/headless_gl.h"
#include "hosts/module_api.h"
#include "hosts/quit_request.h"

namespace {

struct Options {
  std::string Module;
  int Width = 1280;
  int Height = 720;
  long Warmup = 600;
  long Frames = 300;
  double Step = 1.0 / 60.0;
};

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--module") && more) {
      o->Module = argv[++i];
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
void DrawOneFrame(const ModuleApi& api, double step) {
  api.UpdateStuff(step);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  api.DrawStuff();
  glFinish();
}

// The frames that are timed, apart from the warm-up, so that an instruction
// count can be limited to them (valgrind --tool=callgrind
// --toggle-collect=TimedFrame, with LP_NUM_THREADS=0 so llvmpipe rasterises
// on this thread).
__attribute__((noinline)) void TimedFrame(const ModuleApi& api, double step) {
  DrawOneFrame(api, step);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: gossamire_frame_timer [--module PATH] [--size WxH] "
                         "[--warmup N] [--frames N]\n");
    return 2;
  }
  if (o.Module.empty()) o.Module = DefaultModulePath();
  ModuleApi api;
  std::string error;
  if (!LoadModuleApi(o.Module, &api, &error)) {
    std::fprintf(stderr, "frame timer: %s\n", error.c_str());
    return 1;
  }
  HeadlessGl gl;
  char reason[256] = "";
  if (!HeadlessGlCreate(o.Width, o.Height, &gl, reason, sizeof reason)) {
    std::fprintf(stderr, "frame timer: %s\n", reason);
    return 1;
  }
  std::printf("renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  api.SetEngineInfo(0, 0, 0, o.Width, o.Height, 0, 0, 0, 0);
  for (int turn = 0; !api.SetupStuff(); ++turn) {
    if (turn > 1000) {
      std::fprintf(stderr, "frame timer: set-up does not finish\n");
      return 1;
    }
  }
  std::vector<double> wall, cpu;
  for (long f = 0; f < o.Warmup + o.Frames; ++f) {
    const double w0 = WallClockSeconds(), c0 = ThreadCpuSeconds();
    if (f < o.Warmup) {
      DrawOneFrame(api, o.Step);
    } else {
      TimedFrame(api, o.Step);
      wall.push_back((WallClockSeconds() - w0) * 1000.0);
      cpu.push_back((ThreadCpuSeconds() - c0) * 1000.0);
    }
  }
  api.EndStuff();
  HeadlessGlDestroy(&gl);
  // A module without butterflies asks to quit during set-up; it still draws
  // its backdrop, which is the baseline this timer is also run for.
  if (QuitRequested()) std::fprintf(stderr, "frame timer: the module asked to quit (ignored)\n");
  std::printf("frames %zu wall-ms mean %.3f median %.3f p95 %.3f cpu-ms mean %.3f\n", wall.size(),
              MeanOf(wall), Median(wall), PercentileOf(wall, 95.0), MeanOf(cpu));
  return 0;
}
