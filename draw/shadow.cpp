/*
 * Builds the matrix that flattens geometry onto the backdrop plane and switches GL in and out of
 * shadow drawing. Culling and drawing use the same matrix, and Begin and End must be paired
 * because they push and pop the matrix stack.
 */
#include "draw/shadow.h"

#include "platform/gl.h"

const float ShadowPlane[4] = {0.0f, 0.0f, 1.0f, 40.5f};

Matrix4 BuildShadowMatrix(const float plane[4], const float light[4]) {
  const double dot = static_cast<double>(plane[0]) * light[0] +
                     static_cast<double>(plane[1]) * light[1] +
                     static_cast<double>(plane[2]) * light[2] +
                     static_cast<double>(plane[3]) * light[3];
  Matrix4 m;
  // m = dot × identity − light × plane, stored by columns. For direction (0, 0, 1) onto z = -40.5,
  // dot is 1 and (x, y, z, 1) becomes (x, y, -40.5, 1).
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      const double product = static_cast<double>(light[r]) * plane[c];
      m.m[4 * c + r] = (r == c ? dot : 0.0) - product;
    }
  }
  return m;
}

FrustumPlanesRecord ShadowCasterView(const FrustumPlanesRecord& view, float x, float y, float z) {
  const float light[4] = {x, y, z, 0.0f};
  FrustumPlanesRecord casters;
  FrustumThrough(view, BuildShadowMatrix(ShadowPlane, light).m, &casters);
  return casters;
}

void BeginShadowPass(float x, float y, float z, float alpha) {
  // The direction needs a z other than 0: parallel to the plane, dot is 0 and nothing can be
  // projected.
  const float light[4] = {x, y, z, 0.0f};
  const Matrix4 projection = BuildShadowMatrix(ShadowPlane, light);
  glPushMatrix();
  glShadeModel(GL_FLAT);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.0f, 0.0f, 0.0f, alpha);
  // Multiplied onto the modelview already there, so points are flattened in world space before the
  // camera transform applies.
  glMultMatrixd(projection.m);
}

void EndShadowPass() {
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDepthMask(GL_TRUE);
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glPopMatrix();
}
