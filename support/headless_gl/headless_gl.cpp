/*
 * Gives the program an OpenGL context that draws into an offscreen EGL pbuffer, with no window.
 * HeadlessGlCreate opens the display, picks a config, then makes the surface and the context and
 * leaves the context current on the calling thread. After each drawn frame HeadlessGlEndFrame
 * submits the work and holds the caller back, so that drawing commands don't pile up.
 * HeadlessGlReadTopDown copies the pixels out, and HeadlessGlDestroy releases everything,
 * including a half-finished creation.
 */
#include "support/headless_gl/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void SetError(char* error, size_t size, const char* what) {
  // Reading eglGetError also resets it, so the code belongs to the latest EGL call; report a
  // failure before making any further EGL call.
  if (error && size) snprintf(error, size, "%s (EGL error 0x%x)", what, eglGetError());
}

EGLDisplay OpenDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay) {
    // Surfaceless first (pure software, no device needed), then the default.
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A display that exists but won't initialize is passed over, and the default display gets its
    // turn.
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  return EGL_NO_DISPLAY;
}

// Mesa lists 10-bit configs first, so ask for 8 bits per channel and pick an
// exact match.
bool ChooseConfig(EGLDisplay display, EGLConfig* chosen) {
  // The sizes are minimums to EGL, which is why deeper configs can be returned as well.
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                               EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                               EGL_NONE};
  EGLint count = 0;
  // This first call only counts the matches, so that the vector can be sized for the second.
  if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count == 0) return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(display, attributes, configs.data(), count, &count);
  for (EGLConfig config : configs) {
    EGLint r = 0, g = 0, b = 0, a = 0;
    eglGetConfigAttrib(display, config, EGL_RED_SIZE, &r);
    eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &a);
    // Depth isn't compared again, as 24 bits or more will do.
    if (r == 8 && g == 8 && b == 8 && a == 8) {
      *chosen = config;
      return true;
    }
  }
  return false;
}

struct FenceCalls {
  PFNEGLCREATESYNCKHRPROC Create = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC Wait = nullptr;
  PFNEGLDESTROYSYNCKHRPROC Destroy = nullptr;
};

// EGL_KHR_fence_sync's entry points: the same for every display, so looked
// up once; all null when the library lacks one.
const FenceCalls& FenceEntryPoints() {
  static const FenceCalls calls = [] {
    FenceCalls found;
    found.Create =
        reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    found.Wait =
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    found.Destroy =
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    // All or nothing: a caller that finds Create set may use the other two as well.
    if (!found.Create || !found.Wait || !found.Destroy) return FenceCalls{};
    return found;
  }();
  return calls;
}

// Whether frames can be fenced on this display.
bool HasFences(EGLDisplay display) {
  // An extension's entry point can be found even where the display doesn't support it, so both are
  // checked.
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  return extensions && std::strstr(extensions, "EGL_KHR_fence_sync") &&
         FenceEntryPoints().Create;
}

// Waits until the fence's commands are drawn, then releases it.
void WaitAndRelease(EGLDisplay display, const FenceCalls& calls, void* fence) {
  // The flush bit submits pending commands first; without it an unsubmitted fence could be waited
  // on forever.
  calls.Wait(display, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
  calls.Destroy(display, fence);
}

}  // namespace

bool HeadlessGlCreate(int width, int height, HeadlessGl* gl, char* error, size_t errorSize) {
  *gl = HeadlessGl{};
  if (width <= 0 || height <= 0) {
    if (error && errorSize) snprintf(error, errorSize, "invalid size %dx%d", width, height);
    return false;
  }
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) {
    SetError(error, errorSize, "no EGL display");
    return false;
  }
  // Each handle is stored as soon as it exists, because HeadlessGlDestroy releases just what it
  // finds in gl.
  gl->Display = display;
  EGLConfig config;
  if (!eglBindAPI(EGL_OPENGL_API) || !ChooseConfig(display, &config)) {
    // The error is recorded before the cleanup, whose own EGL calls would replace the code.
    SetError(error, errorSize, "no 8-bit RGBA pbuffer config with depth for desktop OpenGL");
    HeadlessGlDestroy(gl);
    return false;
  }
  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (surface == EGL_NO_SURFACE) {
    SetError(error, errorSize, "cannot create a pbuffer surface");
    HeadlessGlDestroy(gl);
    return false;
  }
  gl->Surface = surface;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    SetError(error, errorSize, "cannot create an OpenGL context");
    HeadlessGlDestroy(gl);
    return false;
  }
  gl->Context = context;
  if (!eglMakeCurrent(display, surface, surface, context)) {
    SetError(error, errorSize, "cannot make the context current");
    HeadlessGlDestroy(gl);
    return false;
  }
  gl->Fenced = HasFences(display);
  gl->Width = width;
  gl->Height = height;
  return true;
}

void HeadlessGlDestroy(HeadlessGl* gl) {
  // Nothing was opened or it is already released, so a second call does no harm.
  if (!gl->Display) return;
  EGLDisplay display = gl->Display;
  // The fence belongs to the display and must be released before eglTerminate.
  if (gl->PendingFrame) WaitAndRelease(display, FenceEntryPoints(), gl->PendingFrame);
  // A context that is still current would only be marked for deletion, so it is detached first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (gl->Context) eglDestroyContext(display, gl->Context);
  if (gl->Surface) eglDestroySurface(display, gl->Surface);
  eglTerminate(display);
  *gl = HeadlessGl{};
}

void HeadlessGlEndFrame(HeadlessGl* gl) {
  if (!gl->Display) return;
  const FenceCalls& calls = FenceEntryPoints();
  // Created after the frame's drawing commands, the fence is signalled when they are done.
  EGLSyncKHR fence = gl->Fenced ? calls.Create(gl->Display, EGL_SYNC_FENCE_KHR, nullptr)
                                : EGL_NO_SYNC_KHR;
  glFlush();
  // Waits for the previous frame, not this one: the second call waits for fence 1 and keeps fence
  // 2. The processor can thus prepare one frame while the last is being drawn, but gets no further
  // ahead.
  if (gl->PendingFrame) WaitAndRelease(gl->Display, calls, gl->PendingFrame);
  gl->PendingFrame = fence;
  // No fence to wait on at the next frame: wait for this one now.
  if (fence == EGL_NO_SYNC_KHR) glFinish();
}

// Needs the context current and room in rgba for Width * Height * 4 bytes.
void HeadlessGlReadTopDown(const HeadlessGl& gl, uint8_t* rgba) {
  const size_t row = static_cast<size_t>(gl.Width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(gl.Height));
  // Rows must lie exactly Width * 4 bytes apart; an alignment of 8 would pad odd widths. The
  // setting stays in force afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, gl.Width, gl.Height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  for (int y = 0; y < gl.Height; ++y) {
    // OpenGL returns the bottom row first, so with a height of 3 rows 0, 1, 2 are taken from 2, 1,
    // 0.
    std::memcpy(rgba + row * static_cast<size_t>(y),
                bottomUp.data() + row * static_cast<size_t>(gl.Height - 1 - y), row);
  }
}
