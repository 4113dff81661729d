// The stand-in's path for the test build of the module. Linked ahead of the
// backend's library, it keeps the backend's own path (the object that
// defines it alone) out of this build.
#include "platform/posix/x11/xscreensaver_grab.h"

const char XScreenSaverGetImagePath[] = GOSSAMIRE_GETIMAGE_PATH;
