/*
 * Sets up EGL on a Wayland connection and gives each surface its own OpenGL context and window
 * surface, then swaps frames at the compositor's pace. OpenEglDisplay comes first, and its handle
 * and configuration serve every drawable opened after it; drawables must be closed before the
 * display is. Each swap clears FrameDue and asks for a callback, and FrameDone sets the flag again
 * when Wayland events are dispatched, so a caller that stops dispatching gets no further frames.
 * The open functions clean up after a failure through the matching close functions, which accept
 * half-filled structs.
 */
#include "hosts/wayland/egl_drawable.h"

#include <EGL/eglext.h>

#include <cstdio>

namespace {

// A frame callback fires once and is then spent. Clearing PendingFrame keeps the next swap or
// CloseEglDrawable from destroying it a second time.
void FrameDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  auto* d = static_cast<EglDrawable*>(data);
  d->PendingFrame = nullptr;
  d->FrameDue = true;
}
const wl_callback_listener FrameListener = {FrameDone};

// eglGetError reports on the latest EGL call only, so this must run before any clean-up that calls
// EGL.
std::string Reason(const char* what) {
  char text[160];
  snprintf(text, sizeof text, "%s (EGL error 0x%x)", what, eglGetError());
  return text;
}

// Opaque 8-bit colour with a depth buffer: an alpha channel would let the
// compositor blend what lies below through wherever the frame's alpha is low.
bool ChooseConfig(EGLDisplay display, EGLConfig* chosen) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,   EGL_RED_SIZE,   8,
                               EGL_GREEN_SIZE,   8,              EGL_BLUE_SIZE,
                               8,                EGL_DEPTH_SIZE, 16,
                               EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, configs, 64, &count) || count == 0) return false;
  *chosen = configs[0];
  // The sizes asked for are minimums and alpha is not among them, so configurations with alpha can
  // be in the list. The first without alpha wins; if there is none, configs[0] stays chosen.
  for (EGLint i = 0; i < count; ++i) {
    EGLint alpha = 0;
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
    if (alpha == 0) {
      *chosen = configs[i];
      break;
    }
  }
  return true;
}

}  // namespace

bool OpenEglDisplay(wl_display* display, EglDisplay* egl, std::string* error) {
  *egl = EglDisplay{};
  egl->Handle = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
  if (egl->Handle == EGL_NO_DISPLAY || !eglInitialize(egl->Handle, nullptr, nullptr)) {
    *error = Reason("no EGL display on the Wayland connection");
    egl->Handle = EGL_NO_DISPLAY;
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API) || !ChooseConfig(egl->Handle, &egl->Config)) {
    *error = Reason("no EGL configuration for desktop OpenGL with a depth buffer");
    CloseEglDisplay(egl);
    return false;
  }
  return true;
}

void CloseEglDisplay(EglDisplay* egl) {
  if (egl->Handle != EGL_NO_DISPLAY) eglTerminate(egl->Handle);
  *egl = EglDisplay{};
}

bool OpenEglDrawable(const EglDisplay& egl, wl_surface* surface, int width, int height,
                     EglDrawable* d, std::string* error) {
  *d = EglDrawable{};
  // Holds the first failure, and the later steps are skipped once it is set, so the error names
  // the step that really failed.
  const char* failure = nullptr;
  d->Context = eglCreateContext(egl.Handle, egl.Config, EGL_NO_CONTEXT, nullptr);
  if (d->Context == EGL_NO_CONTEXT) failure = "cannot create an OpenGL context";
  if (!failure) {
    d->Native = wl_egl_window_create(surface, width, height);
    d->Drawable = eglCreatePlatformWindowSurface(egl.Handle, egl.Config, d->Native, nullptr);
    if (d->Drawable == EGL_NO_SURFACE) failure = "cannot create the EGL window surface";
  }
  if (!failure && !MakeEglDrawableCurrent(egl, *d)) {
    failure = "cannot make the OpenGL context current";
  }
  if (failure) {
    *error = Reason(failure);
    CloseEglDrawable(egl, d);
    return false;
  }
  // The compositor's frame callbacks pace the frames, not EGL's own wait.
  eglSwapInterval(egl.Handle, 0);
  return true;
}

bool MakeEglDrawableCurrent(const EglDisplay& egl, const EglDrawable& d) {
  return eglMakeCurrent(egl.Handle, d.Drawable, d.Drawable, d.Context) == EGL_TRUE;
}

void CloseEglDrawable(const EglDisplay& egl, EglDrawable* d) {
  if (egl.Handle != EGL_NO_DISPLAY) {
    // EGL puts off destroying a surface or context that is still current, so both are released
    // first. The EGL surface then goes before the wl_egl_window it draws into.
    eglMakeCurrent(egl.Handle, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (d->Drawable != EGL_NO_SURFACE) eglDestroySurface(egl.Handle, d->Drawable);
    if (d->Context != EGL_NO_CONTEXT) eglDestroyContext(egl.Handle, d->Context);
  }
  if (d->Native) wl_egl_window_destroy(d->Native);
  if (d->PendingFrame) wl_callback_destroy(d->PendingFrame);
  *d = EglDrawable{};
}

bool SwapAtFrameCallback(const EglDisplay& egl, EglDrawable* d, wl_surface* surface) {
  d->FrameDue = false;
  if (d->PendingFrame) wl_callback_destroy(d->PendingFrame);
  // The request must come before eglSwapBuffers: it takes effect with the surface's next commit,
  // which the swap makes. Asked for afterwards, it would wait for a later commit.
  d->PendingFrame = wl_surface_frame(surface);
  wl_callback_add_listener(d->PendingFrame, &FrameListener, d);
  return eglSwapBuffers(egl.Handle, d->Drawable) == EGL_TRUE;
}
