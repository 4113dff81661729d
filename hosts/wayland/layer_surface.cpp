/*
 * Keeps a layer surface in step with the compositor: events record size, closing and a Resized
 * mark in LayerSurface, and the drawing calls act on them later. StartLayerSurface comes first,
 * and AttachLayerDrawable waits for Configured because it needs the configured size. From then on
 * ApplyLayerSize answers a Resized mark, which PresentLayerFrame raises as well when the scale has
 * moved. Layout and EGL window get their size from the same UpdateBufferLayout call, so they
 * agree.
 */
#include "hosts/wayland/layer_surface.h"

#include "hosts/common/options.h"

namespace {

void Configure(void* data, zwlr_layer_surface_v1* role, uint32_t serial, uint32_t width,
               uint32_t height) {
  auto* s = static_cast<LayerSurface*>(data);
  // Must come before a buffer is committed: the protocol refuses one on a surface whose first
  // configure is not acknowledged.
  zwlr_layer_surface_v1_ack_configure(role, serial);
  // Zero leaves a side to us; anchored to every edge it should not come.
  const int w = width > 0 && width <= MaxSurfaceSide ? static_cast<int>(width) : DefaultWindowWidth;
  const int h =
      height > 0 && height <= MaxSurfaceSide ? static_cast<int>(height) : DefaultWindowHeight;
  // The first configure is not a resize, since AttachLayerDrawable reads that size itself. Later,
  // 800x600 followed by 800x600 again leaves the flag alone.
  if (s->Configured && (w != s->Width || h != s->Height)) s->Resized = true;
  s->Width = w;
  s->Height = h;
  s->Configured = true;
}
void Closed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->Closed = true; }
const zwlr_layer_surface_v1_listener Listener = {Configure, Closed};

}  // namespace

void StartLayerSurface(WaylandSession* session, wl_output* output, uint32_t layer,
                       LayerSurface* s) {
  s->Surface = wl_compositor_create_surface(session->Compositor);
  StartSurfaceScale(session->Scaling, s->Surface, PixelsOfOutput(*session, output), &s->Resized,
                    &s->Scaling);
  s->Role = zwlr_layer_shell_v1_get_layer_surface(session->LayerShell, s->Surface, output, layer,
                                                  "gossamire");
  zwlr_layer_surface_v1_add_listener(s->Role, &Listener, s);
  // A zero side is allowed only when both opposite edges are anchored, which the next request
  // does; both take effect together at the commit.
  zwlr_layer_surface_v1_set_size(s->Role, 0, 0);
  zwlr_layer_surface_v1_set_anchor(
      s->Role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(s->Role, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      s->Role, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  wl_surface_commit(s->Surface);
}

void LayerBufferSize(const LayerSurface& s, int* width, int* height) {
  *width = s.Scaling.Applied.Width;
  *height = s.Scaling.Applied.Height;
}

bool AttachLayerDrawable(const EglDisplay& egl, LayerSurface* s, std::string* error) {
  const BufferLayout& pixels = UpdateBufferLayout(&s->Scaling, s->Width, s->Height);
  s->Resized = false;
  return OpenEglDrawable(egl, s->Surface, pixels.Width, pixels.Height, &s->Gl, error);
}

void ApplyLayerSize(LayerSurface* s) {
  const BufferLayout& pixels = UpdateBufferLayout(&s->Scaling, s->Width, s->Height);
  s->Resized = false;
  if (s->Gl.Native) wl_egl_window_resize(s->Gl.Native, pixels.Width, pixels.Height, 0, 0);
}

bool PresentLayerFrame(const EglDisplay& egl, LayerSurface* s) {
  const bool swapped = SwapAtFrameCallback(egl, &s->Gl, s->Surface);
  if (BufferLayoutOutdated(s->Scaling, s->Width, s->Height)) s->Resized = true;
  return swapped;
}

void CloseLayerSurface(const EglDisplay& egl, LayerSurface* s) {
  // The EGL window draws on the wl_surface, so it goes first; the role and the scale objects must
  // also go before the surface they belong to.
  CloseEglDrawable(egl, &s->Gl);
  if (s->Role) zwlr_layer_surface_v1_destroy(s->Role);
  StopSurfaceScale(&s->Scaling);
  if (s->Surface) wl_surface_destroy(s->Surface);
  *s = LayerSurface{};
}
