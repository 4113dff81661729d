// A layer-shell surface covering one output: anchored to every edge, over
// any exclusive zone (-1), never taking the keyboard, at the size the
// compositor configures, drawn through an EGL drawable of its own.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_LAYER_SURFACE_H
#define GOSSAMIRE_HOSTS_WAYLAND_LAYER_SURFACE_H

#include <wayland-client.h>

#include <cstdint>
#include <string>

#include "hosts/wayland/egl_drawable.h"
#include "hosts/wayland/output_scale.h"
#include "hosts/wayland/wayland_session.h"

struct LayerSurface {
  wl_surface* Surface = nullptr;
  zwlr_layer_surface_v1* Role = nullptr;
  EglDrawable Gl;
  SurfaceScale Scaling;
  int Width = 0;  // the configured size in surface coordinates
  int Height = 0;
  bool Configured = false;
  bool Resized = false;  // the size or the scale changed since the flag was cleared
  bool Closed = false;   // the compositor will not show the surface again
};

// Creates the surface on output in layer (the protocol's number) and
// commits it without a buffer, which asks for the first configure. The
// surface must stay where it is until closed: the compositor's events
// reach it there.
void StartLayerSurface(WaylandSession* session, wl_output* output, uint32_t layer,
                       LayerSurface* surface);

// The size in pixels of the buffers drawn for the surface: the configured
// size at the output's scale (a whole multiple of it with a buffer scale, or
// any size mapped onto it by a viewport), as AttachLayerDrawable or
// ApplyLayerSize last chose it. A buffer that does not map onto the
// configured size is a protocol error for a screen locker, so every drawable
// size comes from there.
void LayerBufferSize(const LayerSurface& surface, int* width, int* height);

// Once configured: the EGL drawable at the buffer size, made current.
bool AttachLayerDrawable(const EglDisplay& egl, LayerSurface* surface, std::string* error);

// Applies a configured size or scale change to the drawable (from the next
// swap).
void ApplyLayerSize(LayerSurface* surface);

// Swaps at the compositor's pace; marks the surface resized when the
// output's scale changed since its buffer's size was chosen.
bool PresentLayerFrame(const EglDisplay& egl, LayerSurface* surface);

void CloseLayerSurface(const EglDisplay& egl, LayerSurface* surface);

#endif
