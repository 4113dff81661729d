#include "backdrop/backdrop.h"
#include "platform/gl.h"

void DrawBackdrop(int32_t drawWidth, int32_t drawHeight) {
  const GLdouble width = drawWidth;
  const GLdouble height = drawHeight;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The backdrop neither tests nor writes depth, and is not lit.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glBindTexture(GL_TEXTURE_2D, BackdropTexture);
  // Texture row 0 is the picture's bottom row: t = 0 at the bottom.
  glBegin(GL_POLYGON);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(static_cast<GLfloat>(width), 0.0f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(static_cast<GLfloat>(width), static_cast<GLfloat>(height), 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(0.0f, static_cast<GLfloat>(height), 0.0f);
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
}
