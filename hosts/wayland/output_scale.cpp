/*
 * Turns the scale known for a surface into a buffer layout, and the layout into requests to the
 * compositor. PreferredScale stores the compositor's value and raises the owner's flag; the owner
 * answers with UpdateBufferLayout, which chooses a layout, sends it and keeps it in Applied.
 * CurrentBufferLayout only computes, so BufferLayoutOutdated can compare against Applied without
 * sending anything.
 */
#include "hosts/wayland/output_scale.h"

#include <cstring>

namespace {

void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  auto* s = static_cast<SurfaceScale*>(data);
  // 120ths: beyond 64 times no output goes, and the buffer is bounded anyway.
  const int32_t bounded = scale > 64 * 120 ? 64 * 120 : static_cast<int32_t>(scale);
  // A scale of 1.5 comes as 180, and 9000 would be held at 7680. A repeated value stops here and
  // causes no resize.
  if (bounded == s->Preferred120) return;
  s->Preferred120 = bounded;
  if (s->Changed) *s->Changed = true;
}
const wp_fractional_scale_v1_listener FractionalListener = {PreferredScale};

}  // namespace

bool BindScaleGlobal(ScaleGlobals* g, wl_registry* registry, uint32_t name, const char* interface) {
  // A second announcement of a global already bound falls through to false, and the first binding
  // stays.
  if (strcmp(interface, wp_viewporter_interface.name) == 0 && !g->Viewporter) {
    g->Viewporter =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    return true;
  }
  if (strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !g->Fractional) {
    g->Fractional = static_cast<wp_fractional_scale_manager_v1*>(
        wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    return true;
  }
  return false;
}

void ReleaseScaleGlobals(ScaleGlobals* g) {
  if (g->Viewporter) wp_viewporter_destroy(g->Viewporter);
  if (g->Fractional) wp_fractional_scale_manager_v1_destroy(g->Fractional);
  *g = ScaleGlobals{};
}

void StartSurfaceScale(const ScaleGlobals& globals, wl_surface* surface, const OutputPixels* output,
                       bool* changed, SurfaceScale* s) {
  s->Surface = surface;
  s->Output = output;
  s->Changed = changed;
  if (globals.Viewporter) s->Viewport = wp_viewporter_get_viewport(globals.Viewporter, surface);
  // A fractional scale is followed only with a viewporter, which maps such a buffer onto the
  // surface; otherwise Preferred120 stays 0.
  if (globals.Viewporter && globals.Fractional) {
    s->Fractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(globals.Fractional, surface);
    wp_fractional_scale_v1_add_listener(s->Fractional, &FractionalListener, s);
  }
}

BufferLayout CurrentBufferLayout(const SurfaceScale& s, int logicalWidth, int logicalHeight) {
  ScaleInputs in;
  in.Preferred120 = s.Preferred120;
  in.Viewporter = s.Viewport != nullptr;
  // Read afresh at each call, so a change in the output's data is noticed even when no event
  // reached this surface.
  if (s.Output) in.Output = *s.Output;
  return ChooseBufferLayout(logicalWidth, logicalHeight, in);
}

bool BufferLayoutOutdated(const SurfaceScale& s, int logicalWidth, int logicalHeight) {
  const BufferLayout now = CurrentBufferLayout(s, logicalWidth, logicalHeight);
  return now.Width != s.Applied.Width || now.Height != s.Applied.Height ||
         now.BufferScale != s.Applied.BufferScale || now.Viewport != s.Applied.Viewport;
}

const BufferLayout& UpdateBufferLayout(SurfaceScale* s, int logicalWidth, int logicalHeight) {
  const BufferLayout layout = CurrentBufferLayout(*s, logicalWidth, logicalHeight);
  // set_buffer_scale came with wl_surface version 3.
  const bool scalable = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(s->Surface)) >= 3;
  // With a viewport, a 1500x900 buffer can cover a logical 1000x600. The buffer scale goes back to
  // 1 so that an earlier integer scale does not linger.
  if (layout.Viewport && s->Viewport) {
    if (scalable) wl_surface_set_buffer_scale(s->Surface, 1);
    wp_viewport_set_destination(s->Viewport, logicalWidth, logicalHeight);
  } else {
    // The pair -1, -1 unsets the destination; an earlier one would go on fixing the surface at its
    // old logical size.
    if (s->Viewport) wp_viewport_set_destination(s->Viewport, -1, -1);
    if (scalable) wl_surface_set_buffer_scale(s->Surface, layout.BufferScale);
  }
  s->Applied = layout;
  return s->Applied;
}

void StopSurfaceScale(SurfaceScale* s) {
  // Both objects belong to the surface, so callers run this before wl_surface_destroy.
  if (s->Fractional) wp_fractional_scale_v1_destroy(s->Fractional);
  if (s->Viewport) wp_viewport_destroy(s->Viewport);
  *s = SurfaceScale{};
}
