/*
 * Posts the quit request only after the message call has returned.
 */
#include "base/fatal.h"

#include "platform/platform.h"

int ShowFatalError(const char* text) {
  PlatformMessageBox(text, "Error!");
  PlatformPostQuit(0);
  return 0;
}
