/*
 * Compares how bright butterflies look when lit with the plain colour of their texels. A swarm
 * flies in a headless GL context, and after a warm-up each chosen frame is drawn three times from
 * the same swarm state: lit, unlit and as a mask. The mask decides which pixels of the other two
 * pictures are summed, so all three must share one camera and size. The sums become means after
 * the last frame, and the swarm is released before the context is destroyed.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "base/random.h"
#include "draw/butterfly_draw.h"
#include "draw/swarm_draw.h"
#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "platform/gl.h"
#include "scene/swarm.h"
#include "support/frame_output/png_output.h"
#include "support/headless_gl/headless_gl.h"
#include "tools/looks/looks.h"

namespace {

enum class Pass { Lit, Texel, Mask };

// One frame's butterflies over a plain mid-grey backdrop, as the module's
// frame draws them without shadows (Lit), unlit so every pixel shows its
// texel's colour (Texel), or white on black where a butterfly covers a pixel
// (Mask).
void DrawPass(const Swarm& swarm, Pass pass) {
  const float grey = pass == Pass::Mask ? 0.0f : 0.5f;
  glClearColor(grey, grey, grey, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetProjection(1.0f);
  PlaceCamera();
  PlaceLight();
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  if (pass != Pass::Lit) glDisable(GL_LIGHTING);
  // Blend mode gives colour × (1 - texel) + constant × texel; with both white that is 1 for any
  // texel colour, while the texel's alpha still reaches the alpha test.
  if (pass == Pass::Mask) {
    const GLfloat white[4] = {1, 1, 1, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  }
  glEnable(GL_CULL_FACE);
  const AlphaTestState host = BeginButterflyPass();
  DrawSwarm(swarm, false);
  EndButterflyPass(host);
  glDisable(GL_CULL_FACE);
  // A Lit pass sets neither of these itself, so they must be back in place before the next frame.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_LIGHTING);
  glFinish();
}

void Read(const HeadlessGl& gl, std::vector<uint8_t>* rgba) {
  rgba->resize(std::size_t(gl.Width) * gl.Height * 4);
  HeadlessGlReadTopDown(gl, rgba->data());
}

}  // namespace

bool MeasureBrightness(const BrightnessOptions& o, BrightnessResult* r, std::string* error) {
  HeadlessGl gl;
  char reason[256] = {};
  if (!HeadlessGlCreate(o.Width, o.Height, &gl, reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  EngineInfo.Width = o.Width;
  EngineInfo.Height = o.Height;
  RandomSeed(12);
  ConfigureLight();
  glCullFace(GL_BACK);
  bool ok = true;
  {
    auto swarm = std::make_unique<Swarm>();
    SwarmOptions options;
    options.MaxBFly = o.Count;
    options.BFlyPath = o.Folder.c_str();
    options.Textures = GlTextureMaker();
    if (!swarm->Init(options)) {
      *error = "no species in " + o.Folder;
      ok = false;
    }
    const float step = 1.0f / 30.0f;
    // With the defaults this is 300 warm-up frames and 900 after them, of which every second one,
    // 450, is measured.
    const int warmup = int(o.Warmup * 30), frames = int(o.Seconds * 30);
    std::vector<uint8_t> lit, texel, mask;
    double litSum = 0, texelSum = 0;
    for (int f = 0; ok && f < warmup + frames; ++f) {
      // The frustum the flight reads comes from the camera of this frame.
      SetProjection(1.0f);
      PlaceCamera();
      ExtractFrustum();
      swarm->Update(FrustumPlanes, 1.0f, step);
      // Skipped frames have already moved the swarm, so Every thins the samples without changing
      // the flight; it must not be 0.
      if (f < warmup || (f - warmup) % o.Every != 0) continue;
      DrawPass(*swarm, Pass::Lit);
      Read(gl, &lit);
      DrawPass(*swarm, Pass::Texel);
      Read(gl, &texel);
      DrawPass(*swarm, Pass::Mask);
      Read(gl, &mask);
      for (std::size_t i = 0; i < mask.size(); i += 4) {
        if (mask[i] < 128) continue;
        const double l = (lit[i] + lit[i + 1] + lit[i + 2]) / 3.0;
        const double t = (texel[i] + texel[i + 1] + texel[i + 2]) / 3.0;
        litSum += l;
        texelSum += t;
        // A texel mean of 200 counts as dark when lit at 49 but not at 50.
        r->Dark += l < 0.25 * t;
        ++r->Pixels;
      }
      ++r->Frames;
    }
    // The buffers still hold the last measured frame here, because skipped frames never touch
    // them.
    if (ok && !o.Out.empty() && r->Frames > 0) {
      ok = WriteFramePng(o.Out + "-lit.png", o.Width, o.Height, lit.data()) &&
           WriteFramePng(o.Out + "-texels.png", o.Width, o.Height, texel.data());
      if (!ok) *error = "cannot write the frames at " + o.Out;
    }
    if (r->Pixels > 0) {
      r->Lit = litSum / r->Pixels;
      r->Texel = texelSum / r->Pixels;
    }
    swarm->ReleaseCatalogue();
    swarm->ReleaseButterflies();
  }
  HeadlessGlDestroy(&gl);
  return ok;
}
