// A program run in the background with its output going to a file, for tests
// that act on it while it runs. The child dies with the test.
#ifndef GOSSAMIRE_TESTS_SUPPORT_CHILD_PROCESS_H
#define GOSSAMIRE_TESTS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

using EnvList = std::vector<std::pair<std::string, std::string>>;

class ChildProcess {
 public:
  // Starts program (searched in PATH) with args; env overrides the test's
  // environment (an empty value unsets the variable); stdout and stderr go
  // to outFile (or /dev/null when empty). dropToUid, when not negative, is the
  // user and group the child runs as.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const EnvList& env = {}, const std::string& outFile = "", int dropToUid = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Waits up to timeoutSeconds for the child to end; its exit code, or -1
  // when it was killed by a signal, -2 when it is still running.
  int Wait(double timeoutSeconds);
  // SIGTERM, then SIGKILL after timeoutSeconds; the exit code as Wait gives it.
  int Stop(double timeoutSeconds = 5.0);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// The whole text of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);
// Waits up to timeoutSeconds for the file to hold text (at least times times).
bool WaitForText(const std::string& path, const std::string& text, double timeoutSeconds,
                 int times = 1);
// Runs a program to its end (up to timeoutSeconds); its exit code, or -1.
int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const EnvList& env, double timeoutSeconds = 20.0);

#endif
