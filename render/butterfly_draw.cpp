/*
 * Draws a butterfly's mesh through fixed-function OpenGL client arrays, either with its materials
 * or as a black shadow whose strength depends on height. DrawButterfly sets up the transform and
 * array pointers that DrawMeshGroup needs for its indexed draws. BeginButterflyPass and
 * EndButterflyPass bracket the drawing: the state the first returns goes to the second, which
 * restores the host's alpha test.
 */
#include "render/butterfly_draw.h"

#include "butterflies/butterfly.h"
#include "platform/gl.h"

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

// Falls linearly with z: 0.5 at -40, 0.25 at -30, 0 at -20 and negative above that.
float ShadowAlpha(float z) {
  return static_cast<float>(0.5 - (static_cast<double>(z) + 40.0) * 0.025);
}

void DrawButterfly(const Butterfly& butterfly, bool shadowPass) {
  if (shadowPass) {
    const float alpha = ShadowAlpha(butterfly.Position.z);
    // Negated so that a NaN alpha is skipped too.
    if (!(alpha > 0.0f)) return;
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
  }
  glPushMatrix();
  glTranslatef(butterfly.Position.x, butterfly.Position.y, butterfly.Position.z);
  // Multiplied after the translation, so vertices are turned about the model's origin first and
  // then moved.
  glMultMatrixd(butterfly.Orientation.m);

  const MeshVertex* vertices = butterfly.Vertices.get();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, VertexStride, vertices ? &vertices->Position : nullptr);
  glNormalPointer(GL_FLOAT, VertexStride, vertices ? &vertices->Normal : nullptr);
  glTexCoordPointer(2, GL_FLOAT, VertexStride, vertices ? &vertices->U : nullptr);

  for (int32_t g = 0; g < butterfly.GroupCount; ++g) DrawMeshGroup(butterfly, g, shadowPass);

  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPopMatrix();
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
  // Fragments with zero alpha are discarded and write neither colour nor depth.
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_ALPHA_TEST);
  return host;
}

void EndButterflyPass(const AlphaTestState& host) {
  if (host.Enabled) return;
  glAlphaFunc(static_cast<GLenum>(host.Function), host.Reference);
  glDisable(GL_ALPHA_TEST);
}

void DrawMeshGroup(const Butterfly& butterfly, int32_t group, bool shadowPass) {
  if (group < 0 || group >= butterfly.GroupCount) return;
  const MeshGroup& g = butterfly.Groups[group];
  // The shadow pass takes no material, so it binds no texture here.
  const MeshMaterial* material = shadowPass ? nullptr : GroupMaterial(butterfly, g);
  if (material) {
    if (GeneratesTexCoords(material)) SetTexCoordGeneration(true);
    glBindTexture(GL_TEXTURE_2D, material->Texture);
  }
  // A group must not reach past the index array, whatever its counts say.
  const int64_t first = g.FirstIndex;
  // Widened to 64 bits so that tripling cannot overflow. With 10 triangles, 30 indices are
  // available: a group of 2 starting at 24 ends at 30 and is drawn, one of 3 would end at 33 and
  // is skipped whole.
  const int64_t count = static_cast<int64_t>(g.TriangleCount) * 3;
  const int64_t available = static_cast<int64_t>(butterfly.TriangleCount) * 3;
  if (butterfly.Indices && butterfly.Vertices && first >= 0 && first + count <= available) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   butterfly.Indices.get() + first);
  }
  // Switched off again so that the next group reads its texture coordinates from the array.
  if (GeneratesTexCoords(material)) SetTexCoordGeneration(false);
}
