#include "tests/bfly/message_capture.h"

#include <ostream>

#include "platform/platform.h"

namespace {
std::vector<CapturedMessage> Messages;
int QuitRequests = 0;
}  // namespace

void ClearCapturedMessages() {
  Messages.clear();
  QuitRequests = 0;
}

const std::vector<CapturedMessage>& CapturedMessages() { return Messages; }

int CapturedQuitRequests() { return QuitRequests; }

void PlatformMessageBox(const char* text, const char* caption) {
  Messages.push_back({text, caption});
}

void PlatformPostQuit(int) { ++QuitRequests; }

// Readable failure output for EXPECT_EQ on messages.
void PrintTo(const CapturedMessage& m, std::ostream* os) {
  *os << '"' << m.Caption << ": " << m.Text << '"';
}
