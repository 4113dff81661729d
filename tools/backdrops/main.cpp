// make_backdrops OUTPUT_DIR [NAME...]: paints the shipped backdrop pictures
// into OUTPUT_DIR (only those whose file names are given, when any are).
// Everything comes from fixed numbers, so two runs write identical bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/backdrops/canvas.h"
#include "tools/backdrops/pictures.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Quality = 92;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_backdrops OUTPUT_DIR [FILE_NAME...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::string> only(argv + 2, argv + argc);
  for (const BackdropDef& def : AllBackdrops()) {
    bool wanted = only.empty();
    for (const std::string& name : only) wanted = wanted || name == def.FileName;
    if (!wanted) continue;
    Canvas canvas(Width, Height);
    def.Paint(canvas);
    const std::string path = folder + "/" + def.FileName;
    if (!WriteJpeg(canvas, path, Quality)) {
      std::fprintf(stderr, "make_backdrops: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
