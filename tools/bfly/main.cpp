// bfly: inspect, unpack, pack, preview and make butterfly data files (".bfly").
#include <cstdio>
#include <cstring>

#include "tools/bfly/commands.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage:\n"
      "  bfly info FILE\n"
      "      header, entry table, model counts and joints, each texture;\n"
      "      exit 1 with the reason when the file is not valid\n"
      "  bfly unpack FILE DIR\n"
      "      writes DIR/model.ms3d, DIR/alpha-map.tga and DIR/texture-N.tga\n"
      "      (N the entry number) and prints the pack command that rebuilds FILE\n"
      "  bfly pack -o OUT.bfly --name NAME --scale N --model M.ms3d\n"
      "           [--alpha-map A.tga] --texture T.tga[:MODE] ...\n"
      "      MODE: opaque (0, the default), colour-key (1) or brightness (2)\n"
      "  bfly preview FILE --out SHEET.png [--cell PIXELS]\n"
      "      draws the species with the module's own code at wing angles 0, 45,\n"
      "      90 and 140 degrees, from above (top row) and the side (bottom row)\n"
      "  bfly make PICTURE --name NAME -o OUT.bfly [--underside PICTURE]\n"
      "            [--preview SHEET.png] [--scale N]\n"
      "      a species from a picture of a butterfly seen from above, wings spread,\n"
      "      head toward the top, on a plain or simple background\n"
      "  bfly make DIR -o FOLDER [--scale N]\n"
      "      one species per picture in DIR; lists the pictures it skipped and why\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "info") == 0) return RunInfo(argc - 2, argv + 2);
  if (std::strcmp(command, "pack") == 0) return RunPack(argc - 2, argv + 2);
  if (std::strcmp(command, "unpack") == 0) return RunUnpack(argc - 2, argv + 2);
  if (std::strcmp(command, "preview") == 0) return RunPreview(argc - 2, argv + 2);
  if (std::strcmp(command, "make") == 0) return RunMake(argc - 2, argv + 2);
  if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0) {
    Usage(stdout);
    return 0;
  }
  std::fprintf(stderr, "bfly: unknown command \"%s\"\n", command);
  Usage(stderr);
  return 2;
}
