// The quiet platform messages: tests and fuzz targets link message_capture.cpp
// in place of the backend's boxes, so every message box and quit request the
// module makes is recorded instead of shown and never ends the run.
#ifndef GOSSAMIRE_TESTS_SUPPORT_MESSAGE_CAPTURE_H
#define GOSSAMIRE_TESTS_SUPPORT_MESSAGE_CAPTURE_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

struct CapturedMessage {
  std::string Text;
  std::string Caption;
  bool operator==(const CapturedMessage& other) const {
    return Text == other.Text && Caption == other.Caption;
  }
};

void PrintTo(const CapturedMessage& message, std::ostream* os);

void ClearCapturedMessages();
// The first kMaxCapturedMessages messages since the last clear; a fuzz run
// makes millions and keeps only these.
constexpr size_t kMaxCapturedMessages = 1000;
const std::vector<CapturedMessage>& CapturedMessages();
int CapturedQuitRequests();

#endif
