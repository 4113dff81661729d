/*
 * Opens a full-screen toplevel with an EGL drawable, follows its configure and close events, and
 * takes it down again. OpenSaverSurface waits until SurfaceConfigure has set Configured, chooses
 * the layout and only then creates the drawable at that size. Later size and scale changes meet in
 * Resized, which the caller clears before it calls ApplySaverSize. The listeners hold the
 * SaverSurface's address, so it must not move while open.
 */
#include "hosts/wayland/saver_surface.h"

namespace {

// Only notes the size: it counts once SurfaceConfigure has acknowledged the whole configure.
void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* s = static_cast<SaverSurface*>(data);
  s->PendingWidth = width;
  s->PendingHeight = height;
}
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<SaverSurface*>(data)->Closed = true; }
// Empty but needed: libwayland aborts when an event arrives whose listener entry is null.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                ToplevelCapabilities};

// A configure ends with this event; its size then holds.
void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* s = static_cast<SaverSurface*>(data);
  xdg_surface_ack_configure(surface, serial);
  // A zero side keeps the size in use. On the first configure that leaves 0x0, which
  // OpenSaverSurface replaces with the fallback; an unchanged size does not raise Resized.
  if (s->PendingWidth > 0 && s->PendingHeight > 0 &&
      (s->PendingWidth != s->Width || s->PendingHeight != s->Height)) {
    s->Width = s->PendingWidth;
    s->Height = s->PendingHeight;
    s->Resized = true;
  }
  s->Configured = true;
}
const xdg_surface_listener SurfaceListener = {SurfaceConfigure};

bool CreateToplevel(WaylandSession* session, wl_output* output, SaverSurface* s) {
  s->Surface = wl_compositor_create_surface(session->Compositor);
  StartSurfaceScale(session->Scaling, s->Surface, PixelsOfOutput(*session, output), &s->Resized,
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
  // The wait is required: an xdg surface may not be given a buffer before its first configure is
  // acknowledged.
  return DispatchWaylandUntil(session->Display, &s->Configured);
}

}  // namespace

bool OpenSaverSurface(WaylandSession* session, wl_output* output, int fallbackWidth,
                      int fallbackHeight, SaverSurface* s, std::string* error) {
  s->Session = session;
  if (!CreateToplevel(session, output, s)) {
    *error = "the Wayland connection broke, or a stop signal came, before the surface was "
             "configured";
    // Also reached with the surface half set up, which is why closing tests each protocol object
    // before destroying it.
    CloseSaverSurface(s);
    return false;
  }
  // One missing side replaces both, so a configured side is not paired with a fallback one.
  if (s->Width <= 0 || s->Height <= 0) s->Width = fallbackWidth, s->Height = fallbackHeight;
  // Whatever raised the flag so far is covered by the layout chosen next, so the first frame needs
  // no resize.
  s->Resized = false;
  const BufferLayout& pixels = UpdateBufferLayout(&s->Scaling, s->Width, s->Height);
  // The drawable is tried only if the display opened; either failure leaves its reason in error.
  if (!OpenEglDisplay(session->Display, &s->Egl, error) ||
      !OpenEglDrawable(s->Egl, s->Surface, pixels.Width, pixels.Height, &s->Gl, error)) {
    CloseSaverSurface(s);
    return false;
  }
  return true;
}

void ApplySaverSize(SaverSurface* s) {
  const BufferLayout& pixels = UpdateBufferLayout(&s->Scaling, s->Width, s->Height);
  if (s->Gl.Native) wl_egl_window_resize(s->Gl.Native, pixels.Width, pixels.Height, 0, 0);
}

bool PresentSaverFrame(SaverSurface* s) {
  const bool swapped = SwapAtFrameCallback(s->Egl, &s->Gl, s->Surface);
  // An output's scale may change with no new size for the surface.
  if (BufferLayoutOutdated(s->Scaling, s->Width, s->Height)) s->Resized = true;
  return swapped;
}

void CloseSaverSurface(SaverSurface* s) {
  // Goes from the outside in: the EGL window before the surface it draws on, then the toplevel
  // before its xdg_surface, and that before the wl_surface, as xdg-shell demands.
  CloseEglDrawable(s->Egl, &s->Gl);
  CloseEglDisplay(&s->Egl);
  if (s->Toplevel) xdg_toplevel_destroy(s->Toplevel);
  if (s->ShellSurface) xdg_surface_destroy(s->ShellSurface);
  StopSurfaceScale(&s->Scaling);
  if (s->Surface) wl_surface_destroy(s->Surface);
  // Destroy requests are only queued; the flush sends them now, since the session's connection is
  // not closed here.
  if (s->Session && s->Session->Display) wl_display_flush(s->Session->Display);
  *s = SaverSurface{};
}
