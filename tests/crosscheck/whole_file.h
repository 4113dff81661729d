// Runs a third-party command line tool for the cross-checks and captures its
// standard output. Every argument the tests pass is a fixed word or a path in
// the test's temporary folder, quoted for the shell all the same.
#ifndef GOSSAMIRE_TESTS_CROSSCHECK_RUN_TOOL_H
#define GOSSAMIRE_TESTS_CROSSCHECK_RUN_TOOL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

struct ToolResult {
  int ExitCode = -1;
  std::vector<uint8_t> Output;
  std::string Text() const { return std::string(Output.begin(), Output.end()); }
};

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

inline ToolResult RunTool(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& w : words) command += ShellQuote(w) + " ";
  command += "2>/dev/null";
  ToolResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.Output.insert(result.Output.end(), buffer, buffer + n);
  }
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Whether a program of that name is on the search path.
inline bool HaveTool(const std::string& name) {
  return RunTool({"sh", "-c", "command -v \"$0\"", name}).ExitCode == 0;
}

inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buffer[65536];
  std::size_t n;
  bytes->clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

#endif
