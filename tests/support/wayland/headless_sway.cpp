/*
 * Starts a private sway in a fresh folder that serves as its runtime folder and home, and holds
 * its config and log. The constructor then polls until both sockets exist and a short-lived
 * Wayland client counts the expected outputs. An early failure leaves running_ false and the
 * reason in failure_. The destructor stops sway before deleting the folder it writes to.
 */
#include "tests/support/wayland/headless_sway.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr int NobodyId = 65534;

// The first entry of the folder whose name starts with prefix and does not
// end with suffixToSkip; "" when there is none.
std::string FindEntry(const std::string& folder, const char* prefix, const char* suffixToSkip) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    if (name.size() >= strlen(suffixToSkip) &&
        name.compare(name.size() - strlen(suffixToSkip), std::string::npos, suffixToSkip) == 0) {
      continue;
    }
    found = name;
    break;
  }
  closedir(dir);
  return found;
}

// Connects as a client and counts the wl_output globals announced; 0 also when the connection
// fails. The absolute path makes libwayland ignore this process's own XDG_RUNTIME_DIR.
int CountOutputs(const std::string& folder, const std::string& socket) {
  wl_display* display = wl_display_connect((folder + "/" + socket).c_str());
  if (!display) return 0;
  int outputs = 0;
  wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (strcmp(interface, "wl_output") == 0) ++*static_cast<int*>(data);
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &outputs);
  // The registry announces its globals before the round trip completes, so the count is full here.
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return outputs;
}

}  // namespace

HeadlessSway::HeadlessSway(int outputs) {
  char pattern[] = "/tmp/gossamire-sway-XXXXXX";
  if (!mkdtemp(pattern)) {
    failure_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  const std::string config = folder_ + "/sway.config";
  // No X server, no background (the tests paint their own), no bar.
  std::ofstream(config) << "xwayland disable\nswaybg_command -\n";
  // Sway may run as another user than the one writing the file, so it must be readable whatever
  // the umask.
  chmod(config.c_str(), 0644);
  const bool root = geteuid() == 0;
  // mkdtemp gives the folder mode 0700, so sway running as nobody could not enter it or create
  // sockets there without owning it.
  if (root && chown(folder_.c_str(), NobodyId, NobodyId) != 0) {
    failure_ = "cannot hand the runtime folder to nobody";
    return;
  }
  const EnvList env = {{"XDG_RUNTIME_DIR", folder_},
                       {"HOME", folder_},
                       {"WLR_BACKENDS", "headless"},
                       {"WLR_RENDERER", "pixman"},
                       {"WLR_LIBINPUT_NO_DEVICES", "1"},
                       {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs)},
                       {"WAYLAND_DISPLAY", ""},
                       {"DISPLAY", ""},
                       {"SWAYSOCK", ""}};
  sway_ = std::make_unique<ChildProcess>("sway", std::vector<std::string>{"-c", config}, env,
                                         folder_ + "/sway.log", root ? NobodyId : -1);
  // Up to 200 waits of 0.05 s, about 10 seconds plus the time of the checks. Wait doubles as the
  // pause and as the test that sway still lives (-2).
  for (int tries = 0; tries < 200 && !running_; ++tries) {
    if (sway_->Wait(0.05) != -2) {
      failure_ = "sway ended at start: " + ReadText(folder_ + "/sway.log");
      return;
    }
    socket_ = FindEntry(folder_, "wayland-", ".lock");
    // The suffix "\x01" is one no socket name is expected to end with, so nothing is skipped; ""
    // would match the end of every name and skip them all.
    ipc_ = FindEntry(folder_, "sway-ipc.", "\x01");
    running_ = !socket_.empty() && !ipc_.empty() && CountOutputs(folder_, socket_) == outputs;
  }
  if (!running_) failure_ = "sway did not come up: " + ReadText(folder_ + "/sway.log");
}

HeadlessSway::~HeadlessSway() {
  // sway_ is null when the constructor returned before starting it.
  if (sway_) sway_->Stop();
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

EnvList HeadlessSway::ClientEnv() const {
  return {{"XDG_RUNTIME_DIR", folder_},
          {"WAYLAND_DISPLAY", socket_},
          {"SWAYSOCK", folder_ + "/" + ipc_},
          {"DISPLAY", ""}};
}
