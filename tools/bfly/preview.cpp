#include "tools/bfly/preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/random.h"
#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "platform/gl.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tools/bfly/still_butterfly.h"

namespace {

// The size factor at which a model stored at scale 130 keeps its size.
constexpr float PreviewSizeFactor = 0.7f;
const float Background[3] = {0.80f, 0.84f, 0.88f};

struct Bounds {
  Vec3 Centre;
  float Radius = 1.0f;
};

// Centre of the rest pose's box, and the farthest posed vertex from it over
// every angle of the sheet, so that all cells share one scale.
Bounds MeasureBounds(Butterfly& b, const Species& species) {
  PoseWings(b, species, 0.0f);
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (uint16_t i = 0; i < b.VertexCount; ++i) {
    const Vec3 p = b.Vertices[i].Position;
    lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Bounds bounds;
  if (b.VertexCount == 0) return bounds;
  bounds.Centre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  float farthest = 0.0f;
  for (float angle : PreviewAngles) {
    PoseWings(b, species, angle);
    for (uint16_t i = 0; i < b.VertexCount; ++i)
      farthest = std::max(farthest, DistanceSquared(b.Vertices[i].Position, bounds.Centre));
  }
  bounds.Radius = farthest > 0.0f ? std::sqrt(farthest) * 1.08f : 1.0f;
  return bounds;
}

// Body frame: forward +z, dorsal +y. From above the head points up the
// sheet; from the side (the butterfly's left) the back is up.
void PlaceViewer(int row, const Bounds& bounds) {
  const double d = bounds.Radius * 4.0;
  const double c[3] = {bounds.Centre.x, bounds.Centre.y, bounds.Centre.z};
  if (row == 0) {
    gluLookAt(c[0], c[1] + d, c[2], c[0], c[1], c[2], 0.0, 0.0, 1.0);
  } else {
    gluLookAt(c[0] + d, c[1], c[2], c[0], c[1], c[2], 0.0, 1.0, 0.0);
  }
  // The light shines from behind the viewer.
  const GLfloat light[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  glPushMatrix();
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glPopMatrix();
}

void DrawCell(Butterfly& b, const Species& species, const Bounds& bounds, int row, int column,
              int cell, int sheetHeight) {
  const int x = column * cell;
  const int y = sheetHeight - (row + 1) * cell;  // GL counts rows from the bottom
  glViewport(x, y, cell, cell);
  glScissor(x + 1, y + 1, cell - 2, cell - 2);  // a one-pixel seam between cells
  glEnable(GL_SCISSOR_TEST);
  glClearColor(Background[0], Background[1], Background[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  const double r = bounds.Radius;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-r, r, -r, r, r, 7.0 * r);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  PlaceViewer(row, bounds);

  PoseWings(b, species, PreviewAngles[column]);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  DrawStillButterfly(b);
}

void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const std::size_t slash = path.find_last_of('/');
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool RenderPreviewSheet(const std::string& path, int cell, PreviewSheet* sheet,
                        std::string* error) {
  sheet->Width = PreviewColumns * cell;
  sheet->Height = PreviewRows * cell;
  HeadlessGl gl;
  char reason[256] = {};
  if (!HeadlessGlCreate(sheet->Width, sheet->Height, &gl, reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  std::string folder, name;
  SplitPath(path, &folder, &name);
  auto slot = std::make_unique<SpeciesSlot>();
  bool ok = name.size() < sizeof slot->FileName;
  if (ok) {
    std::memcpy(slot->FileName, name.c_str(), name.size() + 1);
    RandomSeed(1);  // the template's texture: the same sheet every time
    ok = LoadSpecies(*slot, folder.c_str(), PreviewSizeFactor, GlTextureMaker());
  }
  Butterfly b;
  if (!ok || !MakeStillButterfly(*slot->Species, b)) {
    *error = "cannot load the species in " + path;
    ReleaseSpecies(*slot);
    HeadlessGlDestroy(&gl);
    return false;
  }

  ConfigureLight();
  glEnable(GL_DEPTH_TEST);
  glCullFace(GL_BACK);
  const Bounds bounds = MeasureBounds(b, *slot->Species);
  for (int row = 0; row < PreviewRows; ++row)
    for (int column = 0; column < PreviewColumns; ++column)
      DrawCell(b, *slot->Species, bounds, row, column, cell, sheet->Height);
  glFinish();
  sheet->Rgba.resize(static_cast<std::size_t>(sheet->Width) * sheet->Height * 4);
  HeadlessGlReadTopDown(gl, sheet->Rgba.data());

  ReleaseArrays(b);
  ReleaseSpecies(*slot);
  HeadlessGlDestroy(&gl);
  return true;
}
