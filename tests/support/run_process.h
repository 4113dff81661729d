// Runs a program as a child process and collects what it prints.
#ifndef GOSSAMIRE_TESTS_SUPPORT_RUN_PROCESS_H
#define GOSSAMIRE_TESTS_SUPPORT_RUN_PROCESS_H

#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int ExitCode = -1;  // -1 when the child did not exit normally
  std::string Out;
  std::string Err;
};

// Runs program with args; env holds NAME=VALUE overrides for the child. The
// child is killed after timeoutSeconds.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         unsigned timeoutSeconds = 60);

// The lines of text that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);

#endif
