// Ending frames in the headless context: each end hands the frame to the
// driver and leaves at most that one frame queued, as a swap would, and the
// frame stays in the colour buffer for reading.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "support/headless_gl/headless_gl.h"

namespace {

constexpr int Side = 512;

struct Fences {
  PFNEGLCREATESYNCKHRPROC Create = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC Wait = nullptr;
  PFNEGLDESTROYSYNCKHRPROC Destroy = nullptr;
};

Fences LoadFences() {
  Fences f;
  f.Create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  f.Wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
  f.Destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  return f;
}

// Enough blended full-frame quads that the software rasteriser is still at
// work on the frame when the next one starts.
void DrawHeavyFrame(float red) {
  glClearColor(red, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_ONE);  // leaves the clear colour, costs a full blend
  glBegin(GL_QUADS);
  for (int i = 0; i < 100; ++i) {
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
  }
  glEnd();
  glDisable(GL_BLEND);
}

bool Drawn(const HeadlessGl& gl, const Fences& f, EGLSyncKHR fence) {
  return f.Wait(gl.Display, fence, 0, 0) == EGL_CONDITION_SATISFIED_KHR;
}

TEST(HeadlessGlEndFrame, LeavesAtMostTheEndedFrameQueuedAndItsPixelsReadable) {
  HeadlessGl gl;
  char error[256];
  ASSERT_TRUE(HeadlessGlCreate(Side, Side, &gl, error, sizeof error)) << error;
  const Fences f = LoadFences();
  ASSERT_TRUE(f.Create && f.Wait && f.Destroy);
  std::vector<EGLSyncKHR> drawnBy;  // a fence after each frame's commands
  std::vector<uint8_t> rgba(static_cast<size_t>(Side) * Side * 4);
  constexpr int Frames = 8;
  for (int frame = 0; frame < Frames; ++frame) {
    SCOPED_TRACE(frame);
    const uint8_t red = static_cast<uint8_t>(20 * frame);
    DrawHeavyFrame(red / 255.0f);
    drawnBy.push_back(f.Create(gl.Display, EGL_SYNC_FENCE_KHR, nullptr));
    ASSERT_NE(drawnBy.back(), EGL_NO_SYNC_KHR);
    HeadlessGlEndFrame(&gl);
    // Every frame before the one just ended is drawn already.
    for (int earlier = 0; earlier < frame; ++earlier) {
      EXPECT_TRUE(Drawn(gl, f, drawnBy[static_cast<size_t>(earlier)])) << "frame " << earlier;
    }
    if (frame % 4 == 3) {
      HeadlessGlReadTopDown(gl, rgba.data());
      EXPECT_EQ(rgba[0], red);
      EXPECT_EQ(rgba[rgba.size() - 4], red);
    }
  }
  for (EGLSyncKHR fence : drawnBy) f.Destroy(gl.Display, fence);
  HeadlessGlDestroy(&gl);
}

}  // namespace
