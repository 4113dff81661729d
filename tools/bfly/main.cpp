// bfly: inspect, unpack, pack, preview and make butterfly data files (".bfly").
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bfly/commands.h"
#include "tools/bfly/usage.h"

namespace {

struct Command {
  const char* Name;
  int (*Run)(int argc, char** argv);
};

const Command kCommands[] = {{"info", RunInfo},       {"pack", RunPack}, {"unpack", RunUnpack},
                            {"preview", RunPreview}, {"make", RunMake}};

bool IsHelp(const char* word) {
  return std::strcmp(word, "help") == 0 || std::strcmp(word, "--help") == 0 ||
         std::strcmp(word, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("", "no command");
  if (IsHelp(argv[1])) {
    std::fputs(CommandUsage(""), stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.Name) != 0) continue;
    // Help wins over anything else on the line, before any argument is read.
    if (AsksForHelp(argc - 2, argv + 2)) {
      std::fputs(CommandUsage(command.Name), stdout);
      return 0;
    }
    return command.Run(argc - 2, argv + 2);
  }
  return UsageError("", std::string("unknown command \"") + argv[1] + "\"");
}
