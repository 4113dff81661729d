/*
 * Starts child processes, collects their output and ends them within time limits, with a few
 * helpers for reading logs and text. The ChildProcess constructor forks: the child goes through
 * Exec and does not return, while the parent keeps the process id and the read ends of the pipes.
 * Wait reaps the child once and remembers its status, and Stop, RunProcess and RunToEnd build on
 * its result: an exit code, -1 for a child that never started or died by a signal, -2 for one
 * still running. Piped output has to be drained with Collect before waiting, as a child blocked on
 * a full pipe cannot finish.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Where the child's stdout and stderr go: the pipes' write ends, or one
// file descriptor for both.
struct Sinks {
  int Out = -1;
  int Err = -1;
};

// Descriptors made by dup2 do not inherit close-on-exec, so 0, 1 and 2 survive the exec while the
// originals close.
void Redirect(const Sinks& sinks, const std::string& outFile) {
  if (sinks.Out >= 0) {
    dup2(sinks.Out, 1);
    dup2(sinks.Err, 2);
  } else {
    const int out = open(outFile.empty() ? "/dev/null" : outFile.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) dup2(out, 1), dup2(out, 2);
  }
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in >= 0) dup2(in, 0);
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args,
                       const ProcessOptions& options, const Sinks& sinks) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Done before the user is changed, so the output file is opened with the parent's rights.
  Redirect(sinks, options.OutFile);
  for (const auto& [name, value] : options.Env) {
    // An empty value removes the variable, so a child cannot be given one that is set but empty.
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  const int uid = options.DropToUid;
  // The user goes last: once it is given up, the process may no longer change its groups.
  if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                   setuid(static_cast<uid_t>(uid)) != 0)) {
    _exit(126);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied from
  // the parent.
  _exit(127);
}

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ProcessOptions& options) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (options.PipeOutput && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) {
    for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) CloseFd(fd);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) Exec(program, args, options, Sinks{out[1], err[1]});
  // The parent must drop its copies of the write ends, or reading would never reach end of file.
  CloseFd(&out[1]);
  CloseFd(&err[1]);
  out_ = out[0];
  err_ = err[0];
  if (pid_ < 0) CloseFd(&out_), CloseFd(&err_);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const EnvList& env, const std::string& outFile, int dropToUid)
    : ChildProcess(program, args, ProcessOptions{env, outFile, false, dropToUid}) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) Stop(2.0);
  CloseFd(&out_);
  CloseFd(&err_);
}

// True once both pipes have ended. On false, at the deadline or a poll error, the strings keep
// what was read so far.
bool ChildProcess::Collect(std::string* out, std::string* err, double timeoutSeconds) {
  const double end = Now() + timeoutSeconds;
  int* fds[2] = {&out_, &err_};
  std::string* sinks[2] = {out, err};
  while (out_ >= 0 || err_ >= 0) {
    const double left = end - Now();
    if (left <= 0) return false;
    pollfd polled[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // The extra millisecond stops a busy loop near the deadline: 0.0004 s left would otherwise
    // become a timeout of 0. A closed pipe is -1 here, which poll ignores.
    if (poll(polled, 2, static_cast<int>(left * 1000) + 1) < 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (polled[i].fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(polled[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        CloseFd(fds[i]);
      }
    }
  }
  return true;
}

int ChildProcess::Wait(double timeoutSeconds) {
  if (pid_ <= 0) return -1;
  const double end = Now() + timeoutSeconds;
  while (!ended_) {
    // Checked before the deadline, so even a zero or negative timeout looks once.
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      ended_ = true;
    } else if (Now() >= end) {
      return -2;
    } else {
      usleep(20 * 1000);
    }
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Asks with SIGTERM first and kills only when the timeout passes, so it can take up to five
// seconds longer than asked.
int ChildProcess::Stop(double timeoutSeconds) {
  if (pid_ <= 0) return -1;
  if (!ended_) kill(pid_, SIGTERM);
  int code = Wait(timeoutSeconds);
  if (code == -2) {
    kill(pid_, SIGKILL);
    code = Wait(5.0);
  }
  return code;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const EnvList& env, double timeoutSeconds) {
  ProcessResult result;
  ChildProcess child(program, args, ProcessOptions{env, "", true, -1});
  if (!child.Started()) return result;
  const double end = Now() + timeoutSeconds;
  // A hung child is killed at the deadline, whether it still writes or not.
  if (!child.Collect(&result.Out, &result.Err, timeoutSeconds)) {
    kill(child.Pid(), SIGKILL);
  }
  // Uses what is left of the same limit. A child may close its output and keep running, so this
  // wait can time out too.
  result.ExitCode = child.Wait(end - Now());
  if (result.ExitCode == -2) {
    kill(child.Pid(), SIGKILL);
    result.ExitCode = child.Wait(5.0);
  }
  return result;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const EnvList& env, double timeoutSeconds) {
  ChildProcess child(program, args, env);
  const int code = child.Wait(timeoutSeconds);
  return code == -2 ? child.Stop() : code;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A file that cannot be opened reads as empty text, which lets WaitForText start before the log
// exists.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

namespace {

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The needle must not be empty,
// or the search would not move on.
int Occurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace

// Counts from the start of the file each time, so text written before the call counts too.
bool WaitForText(const std::string& path, const std::string& text, double timeoutSeconds,
                 int times) {
  const double end = Now() + timeoutSeconds;
  while (Occurrences(ReadText(path), text) < times) {
    if (Now() >= end) return false;
    usleep(50 * 1000);
  }
  return true;
}
