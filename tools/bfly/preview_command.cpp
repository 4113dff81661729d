// bfly preview FILE --out SHEET.png [--cell PIXELS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/frame_output/png_output.h"
#include "tools/bfly/commands.h"
#include "tools/bfly/preview.h"
#include "tools/bfly/usage.h"

namespace {

constexpr int DefaultCell = 256;


}  // namespace

// Options and FILE may come in any order, and a repeated option overrides the earlier one. A wrong
// command line returns UsageError's 2; a failed render or write returns 1.
int RunPreview(int argc, char** argv) {
  std::string file, out;
  int cell = DefaultCell;
  for (int i = 0; i < argc; ++i) {
    // An option given last has no value, so it misses its own branch and ends up reported as
    // unexpected.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--cell") == 0 && hasValue) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      // "256px" stops at the p and is refused; an empty value parses as 0 and fails the range, and
      // so does a number too large for long, which strtol clamps.
      if (*end != '\0' || value < 32 || value > 2048) {
        return UsageError("preview", "--cell takes 32 to 2048 pixels");
      }
      cell = static_cast<int>(value);
    } else if (argv[i][0] != '-' && file.empty()) {
      file = argv[i];
    } else {
      // A second FILE lands here too, since only the first is taken.
      return UsageError("preview", std::string("unexpected \"") + argv[i] + "\"");
    }
  }
  if (file.empty() || out.empty()) return UsageError("preview", "needs a FILE and --out");
  PreviewSheet sheet;
  std::string error;
  if (!RenderPreviewSheet(file, cell, &sheet, &error)) {
    std::fprintf(stderr, "bfly preview: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFramePng(out, sheet.Width, sheet.Height, sheet.Rgba.data())) {
    std::fprintf(stderr, "bfly preview: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
