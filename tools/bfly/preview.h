// The preview sheet of one species: the butterfly at the wing angles of its
// beat, seen from above and from the side, drawn with the module's own
// drawing code into one picture.
#ifndef GOSSAMIRE_TOOLS_BFLY_PREVIEW_H
#define GOSSAMIRE_TOOLS_BFLY_PREVIEW_H

#include <cstdint>
#include <string>
#include <vector>

// The wing angles of the columns, in degrees.
constexpr float PreviewAngles[] = {0.0f, 45.0f, 90.0f, 140.0f};
constexpr int PreviewColumns = 4;
constexpr int PreviewRows = 2;  // from above, from the side

struct PreviewSheet {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  // top row first
};

// Loads the species in path and renders its sheet with cells of cell × cell
// pixels, in a headless GL context of its own. On failure writes a one-line
// reason into error and returns false.
bool RenderPreviewSheet(const std::string& path, int cell, PreviewSheet* sheet,
                        std::string* error);

#endif
