// The one way tests run programs: a child started with its arguments and
// environment, its output to a file, to pipes the test reads, or to nowhere;
// waited for with a deadline, stopped by pid. The child dies with the test.
#ifndef GOSSAMIRE_TESTS_SUPPORT_PROCESS_H
#define GOSSAMIRE_TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

using EnvList = std::vector<std::pair<std::string, std::string>>;

struct ProcessOptions {
  EnvList Env;              // overrides the test's environment; "" unsets
  std::string OutFile;      // stdout and stderr go here ("" and no pipes: /dev/null)
  bool PipeOutput = false;  // stdout and stderr to pipes (OutFd, ErrFd, Collect)
  int DropToUid = -1;       // when not negative, the user and group the child runs as
};

class ChildProcess {
 public:
  // Starts program (searched in PATH when it has no slash) with args.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const ProcessOptions& options);
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const EnvList& env = {}, const std::string& outFile = "", int dropToUid = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The read ends of the output pipes (-1 without PipeOutput or once read
  // to their end by Collect).
  int OutFd() const { return out_; }
  int ErrFd() const { return err_; }
  // Reads both pipes until the child closes them or the deadline passes;
  // false on the deadline.
  bool Collect(std::string* out, std::string* err, double timeoutSeconds);
  // Waits up to timeoutSeconds for the child to end; its exit code, or -1
  // when it was killed by a signal, -2 when it is still running.
  int Wait(double timeoutSeconds);
  // SIGTERM, then SIGKILL after timeoutSeconds; the exit code as Wait gives it.
  int Stop(double timeoutSeconds = 5.0);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int out_ = -1;
  int err_ = -1;
};

struct ProcessResult {
  int ExitCode = -1;  // -1 when the child did not exit normally
  std::string Out;
  std::string Err;
};

// Runs program with args to its end and collects what it prints; env holds
// NAME=VALUE overrides for the child. The child is killed after
// timeoutSeconds.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const EnvList& env = {}, double timeoutSeconds = 60);
// Runs a program to its end (up to timeoutSeconds), its output discarded;
// its exit code, or -1.
int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const EnvList& env, double timeoutSeconds = 20.0);

// True when the program is found on PATH.
bool OnPath(const std::string& program);

// The lines of text that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);
// The whole text of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);
// Waits up to timeoutSeconds for the file to hold text (at least times times).
bool WaitForText(const std::string& path, const std::string& text, double timeoutSeconds,
                 int times = 1);

#endif
