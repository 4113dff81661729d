#include "hosts/wayland/saver_surface.h"

#include <EGL/eglext.h>

#include <cstdio>

namespace {

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* s = static_cast<SaverSurface*>(data);
  s->PendingWidth = width;
  s->PendingHeight = height;
}
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<SaverSurface*>(data)->Closed = true; }
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                ToplevelCapabilities};

// A configure ends with this event; its size then holds.
void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* s = static_cast<SaverSurface*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (s->PendingWidth > 0 && s->PendingHeight > 0 &&
      (s->PendingWidth != s->Width || s->PendingHeight != s->Height)) {
    s->Width = s->PendingWidth;
    s->Height = s->PendingHeight;
    s->Resized = true;
  }
  s->Configured = true;
}
const xdg_surface_listener SurfaceListener = {SurfaceConfigure};

void FrameDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  static_cast<SaverSurface*>(data)->FrameDue = true;
}
const wl_callback_listener FrameListener = {FrameDone};

bool Fail(SaverSurface* s, std::string* error, const char* what) {
  char text[160];
  snprintf(text, sizeof text, "%s (EGL error 0x%x)", what, eglGetError());
  *error = text;
  CloseSaverSurface(s);
  return false;
}

// Opaque 8-bit colour with a depth buffer: an alpha channel would let the
// compositor blend the desktop through wherever the frame's alpha is low.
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

const OutputPixels* PixelsOf(const WaylandSession& session, wl_output* output) {
  for (const WaylandOutput* o : session.Outputs) {
    if (o->Handle == output) return &o->Pixels;
  }
  return nullptr;
}

// The buffer's size and scale for the size in use, told to the compositor
// for the next swap.
void ChoosePixels(SaverSurface* s) {
  const BufferLayout layout = CurrentBufferLayout(s->Scaling, s->Width, s->Height);
  ApplyBufferLayout(&s->Scaling, layout, s->Width, s->Height);
  s->PixelWidth = layout.Width;
  s->PixelHeight = layout.Height;
}

bool CreateToplevel(WaylandSession* session, wl_output* output, SaverSurface* s) {
  s->Surface = wl_compositor_create_surface(session->Compositor);
  StartSurfaceScale(session->Scaling, s->Surface, PixelsOf(*session, output), &s->Resized,
                    &s->Scaling);
  s->ShellSurface = xdg_wm_base_get_xdg_surface(session->Shell, s->Surface);
  xdg_surface_add_listener(s->ShellSurface, &SurfaceListener, s);
  s->Toplevel = xdg_surface_get_toplevel(s->ShellSurface);
  xdg_toplevel_add_listener(s->Toplevel, &ToplevelListener, s);
  xdg_toplevel_set_title(s->Toplevel, "Gossamire");
  xdg_toplevel_set_app_id(s->Toplevel, "gossamire");
  xdg_toplevel_set_fullscreen(s->Toplevel, output);
  // The first commit carries no buffer: it asks for the first configure and
  // maps nothing, so a screen grab during set-up sees the desktop alone.
  wl_surface_commit(s->Surface);
  return DispatchWaylandUntil(session->Display, &s->Configured);
}

}  // namespace

bool OpenSaverSurface(WaylandSession* session, wl_output* output, int fallbackWidth,
                      int fallbackHeight, SaverSurface* s, std::string* error) {
  s->Session = session;
  if (!CreateToplevel(session, output, s)) {
    *error = "the Wayland connection broke, or a stop signal came, before the surface was "
             "configured";
    CloseSaverSurface(s);
    return false;
  }
  if (s->Width <= 0 || s->Height <= 0) s->Width = fallbackWidth, s->Height = fallbackHeight;
  s->Resized = false;
  s->Egl = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, session->Display, nullptr);
  if (s->Egl == EGL_NO_DISPLAY || !eglInitialize(s->Egl, nullptr, nullptr)) {
    return Fail(s, error, "no EGL display on the Wayland connection");
  }
  EGLConfig config = nullptr;
  if (!eglBindAPI(EGL_OPENGL_API) || !ChooseConfig(s->Egl, &config)) {
    return Fail(s, error, "no EGL configuration for desktop OpenGL with a depth buffer");
  }
  s->Context = eglCreateContext(s->Egl, config, EGL_NO_CONTEXT, nullptr);
  if (s->Context == EGL_NO_CONTEXT) return Fail(s, error, "cannot create an OpenGL context");
  ChoosePixels(s);
  s->Native = wl_egl_window_create(s->Surface, s->PixelWidth, s->PixelHeight);
  s->Drawable = eglCreatePlatformWindowSurface(s->Egl, config, s->Native, nullptr);
  if (s->Drawable == EGL_NO_SURFACE) return Fail(s, error, "cannot create the EGL window surface");
  if (!eglMakeCurrent(s->Egl, s->Drawable, s->Drawable, s->Context)) {
    return Fail(s, error, "cannot make the OpenGL context current");
  }
  // The compositor's frame callbacks pace the frames, not EGL's own wait.
  eglSwapInterval(s->Egl, 0);
  return true;
}

void ApplySaverSize(SaverSurface* s) {
  ChoosePixels(s);
  if (s->Native) wl_egl_window_resize(s->Native, s->PixelWidth, s->PixelHeight, 0, 0);
}

bool PresentSaverFrame(SaverSurface* s) {
  s->FrameDue = false;
  wl_callback* callback = wl_surface_frame(s->Surface);
  wl_callback_add_listener(callback, &FrameListener, s);
  const bool swapped = eglSwapBuffers(s->Egl, s->Drawable) == EGL_TRUE;
  // An output's scale may change with no new size for the surface.
  if (BufferLayoutOutdated(s->Scaling, s->Width, s->Height)) s->Resized = true;
  return swapped;
}

void CloseSaverSurface(SaverSurface* s) {
  if (s->Egl != EGL_NO_DISPLAY) {
    eglMakeCurrent(s->Egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s->Drawable != EGL_NO_SURFACE) eglDestroySurface(s->Egl, s->Drawable);
    if (s->Context != EGL_NO_CONTEXT) eglDestroyContext(s->Egl, s->Context);
    eglTerminate(s->Egl);
  }
  if (s->Native) wl_egl_window_destroy(s->Native);
  if (s->Toplevel) xdg_toplevel_destroy(s->Toplevel);
  if (s->ShellSurface) xdg_surface_destroy(s->ShellSurface);
  StopSurfaceScale(&s->Scaling);
  if (s->Surface) wl_surface_destroy(s->Surface);
  if (s->Session && s->Session->Display) wl_display_flush(s->Session->Display);
  *s = SaverSurface{};
}
