// A headless desktop-OpenGL context from Mesa through EGL: no X server
// needed. Used by the offscreen host, the tools and the tests.
#ifndef GOSSAMIRE_SUPPORT_HEADLESS_GL_HEADLESS_GL_H
#define GOSSAMIRE_SUPPORT_HEADLESS_GL_HEADLESS_GL_H

#include <cstddef>
#include <cstdint>

struct HeadlessGl {
  void* Display = nullptr;
  void* Context = nullptr;
  void* Surface = nullptr;
  int Width = 0;
  int Height = 0;
  bool Fenced = false;           // frames can be fenced (EGL_KHR_fence_sync)
  void* PendingFrame = nullptr;  // fence of the last frame ended, until it is drawn
};

// Creates a context with an 8-bit RGBA colour buffer and a depth buffer of
// width × height pixels and makes it current. On failure writes a one-line
// reason into error and returns false.
bool HeadlessGlCreate(int width, int height, HeadlessGl* gl, char* error, size_t errorSize);
// Releases the context; safe on a half-made or already released one.
void HeadlessGlDestroy(HeadlessGl* gl);
// Ends a frame as a window's buffer swap does: hands the frame to the driver
// and waits until the frame before it is drawn, so at most one frame is
// queued. A frame loop must call it: with nothing to throttle it, Mesa's
// software renderer lets the frames' commands and the buffers they use pile
// up behind its rasteriser threads, and a long run's memory keeps climbing.
void HeadlessGlEndFrame(HeadlessGl* gl);
// Reads the colour buffer as RGBA rows, top row first (width × height × 4 bytes).
void HeadlessGlReadTopDown(const HeadlessGl& gl, uint8_t* rgba);

#endif
