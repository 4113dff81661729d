// species_looks: how the species look as the module draws them.
//
//   species_looks silhouette REFERENCE.bfly OTHER.bfly [--size PIXELS] [--out PREFIX]
//                            [--fit-each]
//       the two species from above, wings flat, in one frame fitted to the
//       reference (or each in a frame fitted to its own drawn silhouette);
//       prints the intersection over union of what is drawn and of the bare
//       geometry (the shadow's outline), and the mean colour difference
//   species_looks brightness FOLDER/ [--count N] [--seconds S] [--out PREFIX]
//       a random mix of the folder's species flying over mid grey without
//       shadows: mean brightness of the butterflies' pixels as lit, against
//       the texels they show
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/looks/looks.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: species_looks silhouette REFERENCE.bfly OTHER.bfly [--size PIXELS] "
               "[--out PREFIX] [--fit-each]\n"
               "       species_looks brightness FOLDER/ [--count N] [--seconds S] [--out PREFIX]\n");
  return 2;
}

int Silhouette(int argc, char** argv) {
  std::string files[2], out;
  int size = 256, n = 0;
  bool fitEach = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fit-each") == 0) {
      fitEach = true;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      size = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (n < 2) {
      files[n++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (n != 2 || size < 16 || size > 4096) return Usage();
  SilhouetteMatch m;
  std::string error;
  if (!CompareSilhouettes(files[0], files[1], size, out, &m, &error, fitEach)) {
    std::fprintf(stderr, "species_looks: %s\n", error.c_str());
    return 1;
  }
  std::printf("drawn IoU %.4f  shadow IoU %.4f  colour difference %.1f\n", m.DrawnIou,
              m.ShadowIou, m.ColourDifference);
  return 0;
}

int Brightness(int argc, char** argv) {
  BrightnessOptions o;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
      o.Count = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      o.Seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      o.Out = argv[++i];
    } else if (o.Folder.empty()) {
      o.Folder = argv[i];
      if (o.Folder.back() != '/') o.Folder += '/';
    } else {
      return Usage();
    }
  }
  if (o.Folder.empty() || o.Count < 1 || !(o.Seconds > 0)) return Usage();
  BrightnessResult r;
  std::string error;
  if (!MeasureBrightness(o, &r, &error)) {
    std::fprintf(stderr, "species_looks: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d frames, %ld butterfly pixels: lit %.2f, texels %.2f, ratio %.1f%%; "
              "lit under a quarter of their texel: %.1f%%\n",
              r.Frames, r.Pixels, r.Lit, r.Texel, r.Texel > 0 ? 100.0 * r.Lit / r.Texel : 0.0,
              r.Pixels > 0 ? 100.0 * r.Dark / r.Pixels : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "silhouette") == 0) return Silhouette(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "brightness") == 0) return Brightness(argc - 2, argv + 2);
  return Usage();
}
