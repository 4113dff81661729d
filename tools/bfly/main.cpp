// bfly: a tool for people who make species.
#include <cstdio>
#include <cstring>

#include "commands_preview.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "preview") == 0) return RunPreview(argc - 2, argv + 2);
  std::fputs("usage: bfly preview FILE --out SHEET.png [--cell PIXELS]\n", stderr);
  return 2;
}
