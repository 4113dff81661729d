// Each command's usage: on standard output when asked for (--help, -h),
// on standard error with exit 2 when the command line is wrong.
#pragma once

#include <string>

// The usage of one command ("info", "pack", ...), or of the whole tool when
// command is empty; null for a command the tool does not have.
const char* CommandUsage(const std::string& command);

// True when an argument is "--help" or "-h".
bool AsksForHelp(int argc, char** argv);

// "bfly COMMAND: why" and the command's usage on standard error; returns 2.
int UsageError(const std::string& command, const std::string& why);
