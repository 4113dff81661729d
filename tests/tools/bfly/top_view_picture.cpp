// Writes a species seen from above, wings spread, over a plain grey-brown:
// the kind of picture `bfly make` takes, for tests that run the installed
// tool.
//
//   top_view_picture SPECIES.bfly OUT.png
#include <cstdio>
#include <string>
#include <vector>

#include "support/frame_output/png_output.h"
#include "tools/looks/looks.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: top_view_picture SPECIES.bfly OUT.png\n");
    return 2;
  }
  constexpr int kSide = 256;
  std::vector<uint8_t> rgba;
  std::string error;
  if (!RenderTopView(argv[1], kSide, &rgba, &error)) {
    std::fprintf(stderr, "top_view_picture: %s\n", error.c_str());
    return 1;
  }
  const int back[3] = {150, 140, 120};
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const int a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + back[c] * (255 - a)) / 255);
    rgba[i + 3] = 255;
  }
  return WriteFramePng(argv[2], kSide, kSide, rgba.data()) ? 0 : 1;
}
