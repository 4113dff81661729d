/*
 * Sets the clear colour before every clear, so one left behind by other drawing code has no
 * effect.
 */
#include "hosts/common/frame_driver.h"
#include "platform/gl.h"

void ClearForDrawing() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
