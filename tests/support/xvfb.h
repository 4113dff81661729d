// An X server of the test's own: Xvfb on the first free display number,
// which it reports through -displayfd; stopped when the object goes.
#ifndef GOSSAMIRE_TESTS_SUPPORT_XVFB_H
#define GOSSAMIRE_TESTS_SUPPORT_XVFB_H

#include <memory>
#include <string>

#include "tests/support/process.h"

class Xvfb {
 public:
  // Starts the server; Display() is empty when it could not be started.
  explicit Xvfb(const char* screen = "1280x1024x24");
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& Display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

// The one server of a test program. GTK keeps the display it first opened
// for the life of the process and ends the process when that display goes,
// so every test of a program shares one server; it ends with the program.
const std::string& SharedXvfbDisplay();

#endif
