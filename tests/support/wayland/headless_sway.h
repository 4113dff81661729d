// A Wayland compositor of the test's own: sway with its headless backend and
// software rendering, on a private runtime folder, with no input devices and
// no X server. Root may not run sway, so as root it runs as "nobody".
#ifndef GOSSAMIRE_TESTS_SUPPORT_WAYLAND_HEADLESS_SWAY_H
#define GOSSAMIRE_TESTS_SUPPORT_WAYLAND_HEADLESS_SWAY_H

#include <memory>
#include <string>

#include "tests/support/process.h"

class HeadlessSway {
 public:
  // Starts sway with the given number of headless outputs (1280x720 each,
  // side by side) and waits until they are listed. Running() says whether
  // that worked; Failure() says why not.
  explicit HeadlessSway(int outputs = 1);
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  bool Running() const { return running_; }
  const std::string& Failure() const { return failure_; }
  // The private folder, also the place for the test's own files.
  const std::string& Folder() const { return folder_; }
  // The environment of a client of this compositor (no X display).
  EnvList ClientEnv() const;

 private:
  std::string folder_;
  std::string socket_;
  std::string ipc_;
  std::unique_ptr<ChildProcess> sway_;
  bool running_ = false;
  std::string failure_;
};

#endif
