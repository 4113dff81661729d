#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args,
                       const EnvList& env, const std::string& outFile, int uid) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int out = open(outFile.empty() ? "/dev/null" : outFile.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out >= 0) dup2(out, 1), dup2(out, 2);
  if (in >= 0) dup2(in, 0);
  for (const auto& [name, value] : env) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                   setuid(static_cast<uid_t>(uid)) != 0)) {
    _exit(126);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const EnvList& env, const std::string& outFile, int dropToUid) {
  pid_ = fork();
  if (pid_ == 0) Exec(program, args, env, outFile, dropToUid);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) Stop(2.0);
}

int ChildProcess::Wait(double timeoutSeconds) {
  if (pid_ <= 0) return -1;
  const double end = Now() + timeoutSeconds;
  while (!ended_) {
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

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

namespace {

int Occurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace

bool WaitForText(const std::string& path, const std::string& text, double timeoutSeconds,
                 int times) {
  const double end = Now() + timeoutSeconds;
  while (Occurrences(ReadText(path), text) < times) {
    if (Now() >= end) return false;
    usleep(50 * 1000);
  }
  return true;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const EnvList& env, double timeoutSeconds) {
  ChildProcess child(program, args, env);
  const int code = child.Wait(timeoutSeconds);
  return code == -2 ? child.Stop() : code;
}
