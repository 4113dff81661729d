#include "draw/butterfly_draw.h"

#include "platform/gl.h"
#include "scene/butterfly.h"

namespace {

constexpr GLsizei VertexStride = sizeof(MeshVertex);

// The group's material, or null when its index names none.
const MeshMaterial* GroupMaterial(const Butterfly& butterfly, const MeshGroup& group) {
  if (group.Material < 0 || group.Material >= butterfly.MaterialCount) return nullptr;
  return &butterfly.Materials[group.Material];
}

bool GeneratesTexCoords(const MeshMaterial* material) {
  return material && (material->Mode & MeshModeGenerateTexCoords) != 0;
}

void SetTexCoordGeneration(bool on) {
  if (on) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
}

}  // namespace

float ShadowAlpha(float z) {
  return static_cast<float>(0.5 - (static_cast<double>(z) + 40.0) * 0.025);
}

void BeginButterflyArrays(bool shadowPass) {
  glEnableClientState(GL_VERTEX_ARRAY);
  if (shadowPass) return;
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void EndButterflyArrays(bool shadowPass) {
  glDisableClientState(GL_VERTEX_ARRAY);
  if (shadowPass) return;
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DrawButterflyInPass(const Butterfly& butterfly, bool shadowPass) {
  if (shadowPass) {
    const float alpha = ShadowAlpha(butterfly.Position.z);
    if (!(alpha > 0.0f)) return;
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
  }
  glPushMatrix();
  glTranslatef(butterfly.Position.x, butterfly.Position.y, butterfly.Position.z);
  glMultMatrixd(butterfly.Orientation.m);

  const MeshVertex* vertices = butterfly.Vertices.get();
  glVertexPointer(3, GL_FLOAT, VertexStride, vertices ? &vertices->Position : nullptr);
  if (!shadowPass) {
    glNormalPointer(GL_FLOAT, VertexStride, vertices ? &vertices->Normal : nullptr);
    glTexCoordPointer(2, GL_FLOAT, VertexStride, vertices ? &vertices->U : nullptr);
  }
  for (int32_t g = 0; g < butterfly.GroupCount;) g = DrawGroupRun(butterfly, g, shadowPass);
  glPopMatrix();
}

void DrawButterfly(const Butterfly& butterfly, bool shadowPass) {
  if (shadowPass && !(ShadowAlpha(butterfly.Position.z) > 0.0f)) return;
  BeginButterflyArrays(shadowPass);
  DrawButterflyInPass(butterfly, shadowPass);
  EndButterflyArrays(shadowPass);
}

AlphaTestState BeginButterflyPass() {
  AlphaTestState host;
  host.Enabled = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
  GLint function = GL_ALWAYS;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
  host.Function = function;
  glGetFloatv(GL_ALPHA_TEST_REF, &host.Reference);
  // A host that tests alpha itself has chosen how: draw under its test.
  if (host.Enabled) return host;
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_ALPHA_TEST);
  return host;
}

void EndButterflyPass(const AlphaTestState& host) {
  if (host.Enabled) return;
  glAlphaFunc(static_cast<GLenum>(host.Function), host.Reference);
  glDisable(GL_ALPHA_TEST);
}

namespace {

// The group's indices lie within Indices (whatever its counts say) and there
// are vertices to draw from.
bool GroupDrawable(const Butterfly& butterfly, const MeshGroup& g) {
  const int64_t first = g.FirstIndex;
  const int64_t count = static_cast<int64_t>(g.TriangleCount) * 3;
  const int64_t available = static_cast<int64_t>(butterfly.TriangleCount) * 3;
  return butterfly.Indices && butterfly.Vertices && first >= 0 && first + count <= available;
}

// Whether group next can be drawn in one call with the run that ends with
// group last: its indices follow on and it draws in the same state (the
// shadow pass draws every group alike; the normal pass needs the same
// material, or none for both).
bool ContinuesRun(const Butterfly& butterfly, int32_t last, int32_t next, bool shadowPass) {
  const MeshGroup& a = butterfly.Groups[last];
  const MeshGroup& b = butterfly.Groups[next];
  if (!GroupDrawable(butterfly, b)) return false;
  if (b.FirstIndex != a.FirstIndex + 3 * static_cast<int32_t>(a.TriangleCount)) return false;
  return shadowPass || GroupMaterial(butterfly, a) == GroupMaterial(butterfly, b);
}

// Binds the material of the run's first group around one draw of count
// indices from that group's first.
void DrawRun(const Butterfly& butterfly, const MeshGroup& head, int64_t count, bool shadowPass) {
  const MeshMaterial* material = shadowPass ? nullptr : GroupMaterial(butterfly, head);
  if (material) {
    if (GeneratesTexCoords(material)) SetTexCoordGeneration(true);
    glBindTexture(GL_TEXTURE_2D, material->Texture);
  }
  if (count > 0 && GroupDrawable(butterfly, head)) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   butterfly.Indices.get() + head.FirstIndex);
  }
  if (GeneratesTexCoords(material)) SetTexCoordGeneration(false);
}

}  // namespace

int32_t DrawGroupRun(const Butterfly& butterfly, int32_t group, bool shadowPass) {
  if (group < 0 || group >= butterfly.GroupCount) return butterfly.GroupCount;
  const MeshGroup& head = butterfly.Groups[group];
  int64_t count = GroupDrawable(butterfly, head) ? static_cast<int64_t>(head.TriangleCount) * 3 : 0;
  int32_t last = group;
  while (count > 0 && last + 1 < butterfly.GroupCount &&
         ContinuesRun(butterfly, last, last + 1, shadowPass)) {
    ++last;
    count += static_cast<int64_t>(butterfly.Groups[last].TriangleCount) * 3;
  }
  DrawRun(butterfly, head, count, shadowPass);
  return last + 1;
}

void DrawMeshGroup(const Butterfly& butterfly, int32_t group, bool shadowPass) {
  if (group < 0 || group >= butterfly.GroupCount) return;
  const MeshGroup& g = butterfly.Groups[group];
  DrawRun(butterfly, g, static_cast<int64_t>(g.TriangleCount) * 3, shadowPass);
}
