#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/random.h"
#include "draw/butterfly_draw.h"
#include "draw/texture_upload.h"
#include "platform/gl.h"
#include "scene/butterfly.h"
#include "scene/species.h"
#include "support/frame_output/png_output.h"
#include "support/headless_gl/headless_gl.h"
#include "tools/bfly/still_butterfly.h"
#include "tools/looks/looks.h"

namespace {

constexpr float kSizeFactor = 0.7f;  // a model stored at scale 130 keeps its size
constexpr float kFlat = 90.0f;       // wing angle: both wings lie flat

struct LoadedSpecies {
  std::unique_ptr<SpeciesSlot> Slot = std::make_unique<SpeciesSlot>();
  Butterfly B;
  ~LoadedSpecies() {
    ReleaseArrays(B);
    ReleaseSpecies(*Slot);
  }
};

bool Load(const std::string& path, LoadedSpecies* s) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() >= sizeof s->Slot->FileName) return false;
  std::memcpy(s->Slot->FileName, name.c_str(), name.size() + 1);
  RandomSeed(1);
  if (!LoadSpecies(*s->Slot, folder.c_str(), kSizeFactor, GlTextureMaker())) return false;
  if (!MakeStillButterfly(*s->Slot->Species, s->B)) return false;
  PoseWings(s->B, *s->Slot->Species, kFlat);
  return true;
}

// The square seen from above (x across, z up the picture) that holds the
// posed mesh, with a small margin.
struct View {
  float X = 0, Y = 0, Z = 0, Half = 1;
};

View FitView(const Butterfly& b) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (uint32_t i = 0; i < b.VertexCount; ++i) {
    const Vec3 p = b.Vertices[i].Position;
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
  }
  View v;
  v.X = (lo[0] + hi[0]) / 2;
  v.Y = (lo[1] + hi[1]) / 2;
  v.Z = (lo[2] + hi[2]) / 2;
  v.Half = std::max(hi[0] - lo[0], hi[2] - lo[2]) * 0.5f * 1.05f;
  return v;
}

void LookFromAbove(const HeadlessGl& gl, const View& v) {
  glViewport(0, 0, gl.Width, gl.Height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-v.Half, v.Half, -v.Half, v.Half, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(v.X, v.Y + 50.0, v.Z, v.X, v.Y, v.Z, 0.0, 0.0, 1.0);
  glDisable(GL_LIGHTING);
}

// Draws the butterfly white on black from above; drawn = textured with the
// module's alpha test, else the bare triangles. Returns one byte per pixel.
std::vector<uint8_t> Mask(const HeadlessGl& gl, const Butterfly& b, const View& v, bool drawn) {
  LookFromAbove(gl, v);
  glColor4f(1, 1, 1, 1);
  if (drawn) {
    // Texture blend mode with white on white: the colour is white wherever a
    // texel is drawn, while the texel's alpha still meets the alpha test.
    const GLfloat white[4] = {1, 1, 1, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    DrawStillButterfly(b);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  } else {
    glDisable(GL_TEXTURE_2D);
    DrawButterfly(b, false);
  }
  glFinish();
  std::vector<uint8_t> rgba(std::size_t(gl.Width) * gl.Height * 4), mask(rgba.size() / 4);
  HeadlessGlReadTopDown(gl, rgba.data());
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = rgba[4 * i] > 127 ? 255 : 0;
  return mask;
}

// The frame that fits the square round the wings of the butterfly's drawn
// silhouette in the view v, with a small margin. Rows and columns that the
// silhouette barely crosses (antennae, the abdomen's tip) do not count: how
// far a made body reaches past the wings would otherwise rescale the wings.
View FitDrawn(const HeadlessGl& gl, const Butterfly& b, const View& v) {
  const std::vector<uint8_t> mask = Mask(gl, b, v, true);
  std::vector<int> rows(gl.Height, 0), columns(gl.Width, 0);
  for (int y = 0; y < gl.Height; ++y) {
    for (int x = 0; x < gl.Width; ++x) {
      if (!mask[std::size_t(y) * gl.Width + x]) continue;
      ++rows[y];
      ++columns[x];
    }
  }
  const int thin = std::max(1, gl.Width * 6 / 100);
  int x0 = gl.Width, y0 = gl.Height, x1 = -1, y1 = -1;
  for (int y = 0; y < gl.Height; ++y) {
    if (rows[y] < thin) continue;
    y0 = std::min(y0, y);
    y1 = y;
  }
  for (int x = 0; x < gl.Width; ++x) {
    if (columns[x] < thin) continue;
    x0 = std::min(x0, x);
    x1 = x;
  }
  if (y1 < 0) x1 = -1;
  if (x1 < 0) return v;
  const float unit = 2 * v.Half / gl.Width;  // world units per pixel
  View fitted = v;
  // Seen from above with z up the picture, the picture's right is -x.
  fitted.X = v.X - ((x0 + x1 + 1) * 0.5f - gl.Width * 0.5f) * unit;
  fitted.Z = v.Z + (gl.Height * 0.5f - (y0 + y1 + 1) * 0.5f) * unit;
  fitted.Half = std::max(x1 + 1 - x0, y1 + 1 - y0) * 0.5f * unit * 1.05f;
  return fitted;
}

// The butterfly from above, unlit, its texels as they are: RGBA, alpha 255
// where it is drawn and 0 elsewhere.
std::vector<uint8_t> Colours(const HeadlessGl& gl, const Butterfly& b, const View& v) {
  LookFromAbove(gl, v);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  DrawStillButterfly(b);
  glFinish();
  std::vector<uint8_t> rgba(std::size_t(gl.Width) * gl.Height * 4);
  HeadlessGlReadTopDown(gl, rgba.data());
  const std::vector<uint8_t> mask = Mask(gl, b, v, true);
  for (std::size_t i = 0; i < mask.size(); ++i) rgba[4 * i + 3] = mask[i];
  return rgba;
}

// Mean absolute difference of the colour channels (0..255) over the pixels
// both pictures draw.
double ColourDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  long n = 0;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    if (!a[i + 3] || !b[i + 3]) continue;
    for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i + c]) - int(b[i + c]));
    ++n;
  }
  return n ? sum / (3.0 * n) : 0.0;
}

double Iou(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either ? double(both) / either : 1.0;
}

bool WriteMask(const std::string& path, int size, const std::vector<uint8_t>& mask) {
  std::vector<uint8_t> rgba(mask.size() * 4);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = mask[i];
    rgba[4 * i + 3] = 255;
  }
  return WriteFramePng(path, size, size, rgba.data());
}

}  // namespace

bool CompareSilhouettes(const std::string& reference, const std::string& other, int size,
                        const std::string& outPrefix, SilhouetteMatch* match, std::string* error,
                        bool fitEach) {
  HeadlessGl gl;
  char reason[256] = {};
  if (!HeadlessGlCreate(size, size, &gl, reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  bool ok = true;
  {
    LoadedSpecies a, b;
    if (!Load(reference, &a) || !Load(other, &b)) {
      *error = "cannot load " + reference + " or " + other;
      ok = false;
    } else {
      glEnable(GL_DEPTH_TEST);
      glCullFace(GL_BACK);
      const View v = FitView(a.B);
      const View va = fitEach ? FitDrawn(gl, a.B, v) : v;
      const View vb = fitEach ? FitDrawn(gl, b.B, FitView(b.B)) : v;
      const std::vector<uint8_t> drawnA = Mask(gl, a.B, va, true), drawnB = Mask(gl, b.B, vb, true);
      const std::vector<uint8_t> shadowA = Mask(gl, a.B, va, false), shadowB = Mask(gl, b.B, vb, false);
      match->DrawnIou = Iou(drawnA, drawnB);
      match->ShadowIou = Iou(shadowA, shadowB);
      match->ColourDifference = ColourDifference(Colours(gl, a.B, va), Colours(gl, b.B, vb));
      if (!outPrefix.empty()) {
        ok = WriteMask(outPrefix + "-drawn-reference.png", size, drawnA) &&
             WriteMask(outPrefix + "-drawn.png", size, drawnB) &&
             WriteMask(outPrefix + "-shadow-reference.png", size, shadowA) &&
             WriteMask(outPrefix + "-shadow.png", size, shadowB);
        if (!ok) *error = "cannot write the masks at " + outPrefix;
      }
    }
  }
  HeadlessGlDestroy(&gl);
  return ok;
}

bool RenderTopView(const std::string& path, int size, std::vector<uint8_t>* rgba, std::string* error) {
  HeadlessGl gl;
  char reason[256] = {};
  if (!HeadlessGlCreate(size, size, &gl, reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  bool ok = true;
  {
    LoadedSpecies s;
    if (!Load(path, &s)) {
      *error = "cannot load " + path;
      ok = false;
    } else {
      glEnable(GL_DEPTH_TEST);
      glCullFace(GL_BACK);
      View v = FitView(s.B);
      v.Half *= 1.15f;  // room round the wing tips, as a photo has
      *rgba = Colours(gl, s.B, v);
    }
  }
  HeadlessGlDestroy(&gl);
  return ok;
}
