/*
 * Keeps the help text of the commands in one table and builds the error message for a wrong
 * command line from it. CommandUsage searches the table by command name, and UsageError prints the
 * reason followed by the text found there. A name the table lacks falls back to the general text,
 * stored under the empty name. The table is constant, so the pointers handed out stay valid for
 * the whole run.
 */
#include "tools/bfly/usage.h"

#include <cstdio>
#include <cstring>

namespace {

struct Usage {
  const char* Command;
  const char* Text;
};

// The entry with the empty name must stay, because UsageError relies on it as its fallback. Each
// text ends with a newline, as it is printed without one being added. Limits quoted here are plain
// text: the 32 to 2048 pixels and the default of 256 repeat values in RunPreview and have to be
// changed together with them.
const Usage kUsages[] = {
    {"", "usage: bfly COMMAND ARGUMENTS (bfly COMMAND --help for one command)\n"
         "  bfly info FILE\n"
         "  bfly unpack FILE DIR\n"
         "  bfly pack -o OUT.bfly --name NAME --scale N --model M.ms3d\n"
         "           [--alpha-map A.tga] --texture T.tga[:MODE] ...\n"
         "  bfly preview FILE --out SHEET.png [--cell PIXELS]\n"
         "  bfly make PICTURE --name NAME [-o OUT.bfly] [--mask MASK.png]\n"
         "            [--underside PICTURE] [--preview SHEET.png] [--scale N]\n"
         "  bfly make DIR [-o FOLDER] [--scale N]\n"},
    {"info", "usage: bfly info FILE\n"
             "  header, entry table, model counts and joints, each texture;\n"
             "  exit 1 with the reason when the file is not valid\n"},
    {"unpack", "usage: bfly unpack FILE DIR\n"
               "  writes DIR/model.ms3d, DIR/alpha-map.tga and DIR/texture-N.tga\n"
               "  (N the entry number) and prints the pack command that rebuilds FILE\n"},
    {"pack", "usage: bfly pack -o OUT.bfly --name NAME --scale N --model M.ms3d\n"
             "                 [--alpha-map A.tga] --texture T.tga[:MODE] ...\n"
             "  MODE: opaque (0, the default), colour-key (1) or brightness (2);\n"
             "  NAME: up to 39 bytes; N: 0 to 255\n"},
    {"preview", "usage: bfly preview FILE --out SHEET.png [--cell PIXELS]\n"
                "  draws the species with the module's own code at wing angles 0, 45,\n"
                "  90 and 140 degrees, from above (top row) and the side (bottom row);\n"
                "  PIXELS: 32 to 2048 a cell (256 by default)\n"},
    {"make", "usage: bfly make PICTURE --name NAME [-o OUT.bfly] [--mask MASK.png]\n"
             "                 [--underside PICTURE] [--preview SHEET.png] [--scale N]\n"
             "       bfly make DIR [-o FOLDER] [--scale N]\n"
             "  PICTURE: a butterfly seen from above, wings spread, head toward the top,\n"
             "  on a plain or simple background (JPEG, PNG, WebP, GIF or BMP);\n"
             "  MASK: a picture of the same size, the butterfly painted white on black,\n"
             "  used instead of finding the butterfly (for a picture it is not found in);\n"
             "  DIR: one species per picture in it, written to FOLDER (made when\n"
             "  missing); the pictures it skipped are listed with the reason;\n"
             "  without -o, into the saver's species folder (\"BFly Path\", else the\n"
             "  default), named after the picture\n"},
};

}  // namespace

// A linear search with an exact, case-sensitive match; the result points into the table and is not
// to be freed.
const char* CommandUsage(const std::string& command) {
  for (const Usage& usage : kUsages) {
    if (command == usage.Command) return usage.Text;
  }
  return nullptr;
}

bool AsksForHelp(int argc, char** argv) {
  // Every position is tested, so a -h that stands where an option's value belongs also asks for
  // help.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

int UsageError(const std::string& command, const std::string& why) {
  const char* usage = CommandUsage(command);
  // The space is printed only with a command name: "bfly pack: why", but "bfly: why" for an empty
  // one. The second lookup cannot return null while the table has its empty name, so %s always
  // gets a string.
  std::fprintf(stderr, "bfly%s%s: %s\n%s", command.empty() ? "" : " ", command.c_str(),
               why.c_str(), usage ? usage : CommandUsage(""));
  // 2 marks a wrong command line, apart from the 1 that commands return when the work itself
  // fails.
  return 2;
}
