// Test-only platform messages: the tests link message_capture.cpp in place of
// the posix backend's boxes, so every message box and quit request the module
// makes is recorded instead of shown.
#ifndef GOSSAMIRE_TESTS_BFLY_MESSAGE_CAPTURE_H
#define GOSSAMIRE_TESTS_BFLY_MESSAGE_CAPTURE_H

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
const std::vector<CapturedMessage>& CapturedMessages();
int CapturedQuitRequests();

#endif
