// The buffer a surface is drawn into for its output's pixels, chosen from
// what the compositor says of the output (scale, mode, transform) and of the
// surface (a preferred fractional scale): numbers from a peer, so every
// side is bounded whatever they are.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_BUFFER_LAYOUT_H
#define GOSSAMIRE_HOSTS_WAYLAND_BUFFER_LAYOUT_H

#include <wayland-client-protocol.h>

#include <cstdint>

// What wl_output says about an output's pixels.
struct OutputPixels {
  int32_t Scale = 1;      // the integer scale
  int32_t ModeWidth = 0;  // the current mode, untransformed; 0 while unknown
  int32_t ModeHeight = 0;
  int32_t Transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

// What the choice goes by.
struct ScaleInputs {
  int32_t Preferred120 = 0;  // the compositor's fractional scale in 120ths; 0: none said
  bool Viewporter = false;
  OutputPixels Output;
};

// The buffer for a surface of a given logical size.
struct BufferLayout {
  int Width = 0;  // the buffer's size in pixels: the size the module draws at
  int Height = 0;
  int BufferScale = 1;    // wl_surface.set_buffer_scale
  bool Viewport = false;  // a viewport maps the buffer onto the logical size
};

// The compositor's fractional scale where it says one; else, for a surface
// the shape of an output whose pixels are no integer multiple of its logical
// size (a compositor that scales by fractions but says only a rounded
// integer), that output's own pixel size through a viewport; else the
// output's integer scale. Each side stays within 1..MaxSurfaceSide.
BufferLayout ChooseBufferLayout(int logicalWidth, int logicalHeight, const ScaleInputs& inputs);

#endif
