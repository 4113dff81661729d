/*
 * Forks and execs a program with its output redirected into two pipes, drains both until end of
 * file, then reaps the child for its exit code. ExitCode keeps its default of -1 when a pipe
 * cannot be made or a signal ends the child.
 */
#include "tests/support/run_process.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         unsigned timeoutSeconds) {
  ProcessResult result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The originals go once 1 and 2 are duplicates, so the program inherits no spare pipe ends.
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(timeoutSeconds);  // survives exec: SIGALRM ends a hung child
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; the caller then sees exit code 127.
    _exit(127);
  }
  // While the parent held a write end, read would never report end of file and the loop below
  // would not finish.
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  int open = 2;
  // Both pipes are drained together: a child blocked on a full stderr pipe would otherwise never
  // close stdout.
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished pipe stays in the array harmlessly.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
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
