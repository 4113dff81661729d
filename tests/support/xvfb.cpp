#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <unistd.h>

Xvfb::Xvfb(const char* screen) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Only the write end passes to the server, which writes the display
  // number there once it listens.
  fcntl(fds[1], F_SETFD, 0);
  server_ = std::make_unique<ChildProcess>(
      "Xvfb", std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       screen, "-nolisten", "tcp", "-noreset"});
  close(fds[1]);
  std::string number;
  char c;
  while (server_->Started() && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

const std::string& SharedXvfbDisplay() {
  static Xvfb* server = new Xvfb();
  return server->Display();
}
