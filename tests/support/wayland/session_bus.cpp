/*
 * Runs a private dbus-daemon, polling until its socket exists or the daemon ends.
 */
#include "tests/support/wayland/session_bus.h"

#include <unistd.h>

SessionBus::SessionBus(const std::string& folder, const std::string& name, const EnvList& env) {
  const std::string socket = folder + "/" + name;
  address_ = "unix:path=" + socket;
  log_ = socket + ".log";
  // A socket file left from an earlier run would pass the access check below at once.
  unlink(socket.c_str());
  daemon_ = std::make_unique<ChildProcess>(
      "dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--address=" + address_},
      env, log_);
  for (int tries = 0; tries < 200 && !running_; ++tries) {
    if (daemon_->Wait(0.05) != -2) return;
    running_ = access(socket.c_str(), F_OK) == 0;
  }
}

SessionBus::~SessionBus() { daemon_->Stop(); }
