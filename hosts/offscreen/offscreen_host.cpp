#include "hosts/offscreen/offscreen_host.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "hosts/common/driver_hooks.h"
#include "hosts/common/frame_driver.h"
#include "hosts/common/quit_request.h"
#include "support/frame_output/animation_output.h"
#include "support/frame_output/png_output.h"
#include "support/headless_gl/headless_gl.h"

namespace {

// Nothing can close an offscreen run from outside, so a module that never
// finishes set-up is stopped after this many calls.
constexpr int MaxSetupTurns = 10000;

void ReadFrame(const HeadlessGl& gl, std::vector<uint8_t>* pixels) {
  glFinish();
  HeadlessGlReadTopDown(gl, pixels->data());
}

bool WritePixels(const HeadlessGl& gl, const std::string& path, const std::vector<uint8_t>& pixels) {
  if (WriteFramePng(path, gl.Width, gl.Height, pixels.data())) return true;
  fprintf(stderr, "gossamire: cannot write %s\n", path.c_str());
  return false;
}

bool WriteFrame(const HeadlessGl& gl, const std::string& path, std::vector<uint8_t>* pixels) {
  ReadFrame(gl, pixels);
  return WritePixels(gl, path, *pixels);
}

// The numbered stills go beside the PNG output, or beside the animation
// when there is no PNG output: "out/saver.webp" gives "out/saver-000060.png".
std::string StillsPath(const HostOptions& options) {
  if (!options.Out.empty()) return options.Out;
  const size_t dot = options.Animation.rfind('.');
  return options.Animation.substr(0, dot) + ".png";
}

// Adds the frame to the animation; after a failure the animation is given
// up (and the run ends with exit code 1), the frames go on.
bool AddToAnimation(AnimationWriter** animation, const std::vector<uint8_t>& pixels) {
  std::string error;
  if (AddAnimationFrame(*animation, pixels.data(), &error)) return true;
  fprintf(stderr, "gossamire: %s\n", error.c_str());
  FinishAnimation(*animation, &error);
  *animation = nullptr;
  return false;
}

// Checks before the run that the output file's folder can take files, so a
// long run does not end in a failed write.
bool OutputFolderWritable(const std::string& out) {
  size_t slash = out.rfind('/');
  std::string folder = slash == std::string::npos ? "." : out.substr(0, slash + 1);
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

// The module makes its picture folder the current directory during set-up,
// so a relative output path is fixed against the folder the run started in.
std::string AbsolutePath(const std::string& path) {
  char cwd[4096];
  if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

int RunOffscreenHost(const ModuleApi& api, const HostOptions& given) {
  HostOptions options = given;
  options.Out = AbsolutePath(given.Out);
  options.Animation = AbsolutePath(given.Animation);
  for (const std::string& out : {options.Out, options.Animation}) {
    if (!out.empty() && !OutputFolderWritable(out)) {
      fprintf(stderr, "gossamire: cannot write into the folder of %s\n", out.c_str());
      return 1;
    }
  }
  HeadlessGl gl;
  char reason[256] = "";
  if (!HeadlessGlCreate(options.Width, options.Height, &gl, reason, sizeof reason)) {
    fprintf(stderr, "gossamire: no headless OpenGL context: %s\n", reason);
    return 1;
  }
  AnimationWriter* animation = nullptr;
  if (!options.Animation.empty()) {
    std::string error;
    animation = StartAnimation(options.Animation, gl.Width, gl.Height, options.Step, &error);
    if (!animation) {
      fprintf(stderr, "gossamire: %s\n", error.c_str());
      HeadlessGlDestroy(&gl);
      return 1;
    }
  }
  FrameDriver driver;
  driver.Api = &api;
  driver.Hooks = LinuxDriverHooks();
  SendEngineInfo(driver, options.Width, options.Height, 0);
  bool running = true;
  for (int turn = 0; running && !driver.SetupDone; ++turn) {
    if (turn == MaxSetupTurns) {
      driver.Api->EndStuff();
      HeadlessGlDestroy(&gl);
      std::string ignored;
      FinishAnimation(animation, &ignored);
      fprintf(stderr, "gossamire: the module did not finish set-up in %d calls\n", MaxSetupTurns);
      return 1;
    }
    running = RunSetupTurn(&driver);
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(gl.Width) * static_cast<size_t>(gl.Height) * 4);
  bool written = true;
  long frame = 0;
  while (running && frame < options.Frames) {
    running = RunFrame(&driver, options.Step);
    frame = driver.Stats.Frames;
    if (!running) break;
    const bool still = options.Every && frame % options.Every == 0;
    if (animation || still) ReadFrame(gl, &pixels);
    if (animation) written &= AddToAnimation(&animation, pixels);
    if (still) written &= WritePixels(gl, NumberedFramePath(StillsPath(options), frame), pixels);
    HeadlessGlEndFrame(&gl);
  }
  if (!options.Out.empty() && frame > 0) written &= WriteFrame(gl, options.Out, &pixels);
  const int code = RunExitCode(driver.SetupDone, FinishRun(&driver));
  HeadlessGlDestroy(&gl);
  if (frame == 0 && (!options.Out.empty() || !options.Animation.empty())) {
    // Nothing was drawn, so there is no picture to write.
    fprintf(stderr, "gossamire: no frame was drawn: %s not written\n",
            options.Out.empty() ? options.Animation.c_str() : options.Out.c_str());
    written = false;
  }
  if (animation) {
    std::string error;
    const bool animated = FinishAnimation(animation, &error);
    if (!animated) fprintf(stderr, "gossamire: %s\n", error.c_str());
    if (animated && frame > 0) {
      printf("gossamire: wrote %s (%ld frames)\n", options.Animation.c_str(), frame);
    }
    written &= animated;
  }
  if (!options.Out.empty() && frame > 0 && written) {
    printf("gossamire: wrote %s\n", options.Out.c_str());
  }
  return written ? code : 1;
}
