// A surface drawn at its output's own pixel size: the buffer's size and how
// the compositor is told to map it onto the surface's size in logical pixels
// (an integer buffer scale, or a viewport for a fractional scale). Drawn at
// the logical size, a scaled output would show the frame stretched and blurred.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_OUTPUT_SCALE_H
#define GOSSAMIRE_HOSTS_WAYLAND_OUTPUT_SCALE_H

#include <wayland-client.h>

#include <cstdint>

#include "fractional-scale-v1-client-protocol.h"
#include "hosts/wayland/buffer_layout.h"
#include "viewporter-client-protocol.h"

// The globals a fractional scale needs; either may be missing.
struct ScaleGlobals {
  wp_viewporter* Viewporter = nullptr;
  wp_fractional_scale_manager_v1* Fractional = nullptr;
};

// Binds the global when it is one of the above; false when it is not.
bool BindScaleGlobal(ScaleGlobals* globals, wl_registry* registry, uint32_t name,
                     const char* interface);
void ReleaseScaleGlobals(ScaleGlobals* globals);

// One surface's scale: the compositor's preferred fractional scale as it
// comes, and the viewport its buffer is mapped through.
struct SurfaceScale {
  wl_surface* Surface = nullptr;
  wp_viewport* Viewport = nullptr;
  wp_fractional_scale_v1* Fractional = nullptr;
  const OutputPixels* Output = nullptr;  // the output it covers; null: unknown
  int32_t Preferred120 = 0;
  bool* Changed = nullptr;  // set when the preferred scale changes
  BufferLayout Applied;
};

// Starts following the compositor's preferred scale for surface (before its
// first commit). output (may be null) must stay while the surface does;
// *changed is set whenever the layout must be chosen anew.
void StartSurfaceScale(const ScaleGlobals& globals, wl_surface* surface, const OutputPixels* output,
                       bool* changed, SurfaceScale* scale);

// The layout for the logical size with what is known now.
BufferLayout CurrentBufferLayout(const SurfaceScale& scale, int logicalWidth, int logicalHeight);

// Whether what is known now asks for another layout than the one applied
// (the output's scale or mode changed since).
bool BufferLayoutOutdated(const SurfaceScale& scale, int logicalWidth, int logicalHeight);

// Chooses the layout for the logical size with what is known now and tells
// the compositor how the buffer maps; it takes effect at the next commit
// (the buffer swap). Returns the layout, which Applied keeps: the buffer's
// size is the size the module draws at.
const BufferLayout& UpdateBufferLayout(SurfaceScale* scale, int logicalWidth, int logicalHeight);

void StopSurfaceScale(SurfaceScale* scale);

#endif
