// UPower's OnBattery on a system bus of the test's own: a dbus-daemon on a
// socket in a temporary folder, named by DBUS_SYSTEM_BUS_ADDRESS, with a
// stand-in UPower (or none).
#include "support/host_services/battery.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string FakeUpower = GOSSAMIRE_FAKE_UPOWER_PATH;

// A bus like a session's: anyone may own any name and call anyone.
void WriteBusConfig(const std::string& path, const std::string& address) {
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // daemon is started on it.
  std::ofstream(path)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>" << address << "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
         "  </policy>\n</busconfig>\n";
}

// Running points the address at the real daemon, Missing at a path where no socket is ever made,
// and Silent at a listener that does not reply.
enum class Bus { Running, Missing, Silent };

struct Row {
  const char* Name;
  Bus Kind;
  const char* Upower;  // fake_upower's mode; null: no UPower on the bus
  bool Expected;
};

// The bus address is an environment variable and so shared by the whole process. The fixture puts
// it back after the test, even when an assertion ends the test early.
class Battery : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Kept apart from the text so that a variable that was unset is unset again, not set to an
    // empty string.
    hadAddress_ = old != nullptr;
    if (old) oldAddress_ = old;
  }
  void TearDown() override {
    if (hadAddress_) setenv("DBUS_SYSTEM_BUS_ADDRESS", oldAddress_.c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

 private:
  bool hadAddress_ = false;
  std::string oldAddress_;
};

// A socket that takes connections and never says a word.
int ListenSilently(const std::string& path) {
  // The kernel completes connections into the listen backlog without accept being called, so a
  // client connects and then waits for a reply. The caller owns the returned descriptor; -1 means
  // failure.
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Cuts a path that is too long for sun_path and still ends it with a zero byte.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  return listener;
}

// One daemon serves every row; what changes per row is the address in the environment and which
// fake UPower, if any, is on the bus.
TEST_F(Battery, OnBatteryIsUpowersAnswerAndFalseWithoutOne) {
  const Row rows[] = {
      {"on battery", Bus::Running, "true", true},
      {"on mains", Bus::Running, "false", false},
      {"no UPower on the bus", Bus::Running, nullptr, false},
      {"OnBattery not a boolean", Bus::Running, "text", false},
      {"UPower never answers", Bus::Running, "silent", false},
      {"no system bus", Bus::Missing, nullptr, false},
      {"a bus that never answers", Bus::Silent, nullptr, false},
  };
  TempFolder folder;
  const std::string socket = folder.File("system_bus");
  const std::string address = "unix:path=" + socket;
  const std::string config = folder.File("bus.conf");
  WriteBusConfig(config, address);
  ChildProcess daemon("dbus-daemon", {"--nofork", "--config-file=" + config}, {},
                      folder.File("bus.log"));
  // Wait returns -2 while the daemon is still running, so it is both the pause and the check that
  // the daemon has not died. 200 tries of 0.05 s allow about 10 seconds.
  for (int tries = 0; tries < 200 && access(socket.c_str(), F_OK) != 0; ++tries) {
    ASSERT_EQ(daemon.Wait(0.05), -2) << ReadText(folder.File("bus.log"));
  }
  // The loop also ends when its tries run out, so the socket is checked once more.
  ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "no bus: " << ReadText(folder.File("bus.log"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    int silent = -1;
    if (row.Kind == Bus::Running) {
      setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    } else if (row.Kind == Bus::Missing) {
      setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder.File("no_bus")).c_str(), 1);
    } else {
      const std::string quiet = folder.File("quiet_bus");
      silent = ListenSilently(quiet);
      ASSERT_GE(silent, 0);
      setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + quiet).c_str(), 1);
    }
    std::unique_ptr<ChildProcess> upower;
    if (row.Upower) {
      // A log per mode, so the "ready" line waited for cannot be one left by an earlier row.
      const std::string log = folder.File("upower-") + row.Upower + ".log";
      upower = std::make_unique<ChildProcess>(
          FakeUpower, std::vector<std::string>{row.Upower},
          EnvList{{"DBUS_SYSTEM_BUS_ADDRESS", address}}, log);
      ASSERT_TRUE(WaitForText(log, "fake upower: ready", 20.0)) << ReadText(log);
    }
    // In the rows where nobody answers, the test gets past this line only if the call gives up by
    // itself.
    EXPECT_EQ(RunningOnBattery(), row.Expected);
    // Frees the bus name for the next row; a fake that cannot own the name exits instead of
    // printing "ready".
    if (upower) upower->Stop();
    if (silent >= 0) close(silent);
  }
  daemon.Stop();
}

}  // namespace
