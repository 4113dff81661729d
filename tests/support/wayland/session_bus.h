// A D-Bus session bus of a test's own, on a socket in a folder of the test's:
// what it starts on demand (a desktop portal) gets the environment given.
#ifndef GOSSAMIRE_TESTS_SUPPORT_WAYLAND_SESSION_BUS_H
#define GOSSAMIRE_TESTS_SUPPORT_WAYLAND_SESSION_BUS_H

#include <memory>
#include <string>

#include "tests/support/process.h"

class SessionBus {
 public:
  // Starts dbus-daemon on FOLDER/NAME with env on top of the test's
  // environment, and waits for its socket.
  SessionBus(const std::string& folder, const std::string& name, const EnvList& env = {});
  // Ends the bus, and with it every service it started.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool Running() const { return running_; }
  // The value for DBUS_SESSION_BUS_ADDRESS.
  const std::string& Address() const { return address_; }
  std::string Log() const { return ReadText(log_); }

 private:
  std::string address_;
  std::string log_;
  std::unique_ptr<ChildProcess> daemon_;
  bool running_ = false;
};

#endif
