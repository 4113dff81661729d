#include "tests/support/message_capture.h"

#include <ostream>
#include <utility>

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
  // Copied even when not kept, so a dangling or unterminated message is
  // read whole (and caught by the sanitizers).
  CapturedMessage message{text, caption};
  if (Messages.size() < kMaxCapturedMessages) Messages.push_back(std::move(message));
}

void PlatformPostQuit(int) { ++QuitRequests; }

// Readable failure output for EXPECT_EQ on messages.
void PrintTo(const CapturedMessage& m, std::ostream* os) {
  *os << '"' << m.Caption << ": " << m.Text << '"';
}
