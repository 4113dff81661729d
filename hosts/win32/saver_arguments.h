// The screensaver command line as Windows gives it: "/s" runs the saver full
// screen, "/p HWND" a preview inside the window HWND, "/c" (or "/c:HWND",
// or nothing at all) the settings dialog owned by HWND. Letters in either
// case, after "/" or "-"; a handle after ":" or spaces, in decimal.
#ifndef GOSSAMIRE_HOSTS_WIN32_SAVER_ARGUMENTS_H
#define GOSSAMIRE_HOSTS_WIN32_SAVER_ARGUMENTS_H

#include <cstdint>

enum class SaverMode { Saver, Preview, Configure, Invalid };

struct SaverArguments {
  SaverMode Mode = SaverMode::Invalid;
  uintptr_t Window = 0;  // the preview's parent or the dialog's owner; 0 for none
};

// Parses the arguments that follow the program's name.
SaverArguments ParseSaverArguments(const char* arguments);

#endif
