// Where XScreenSaver keeps its helpers (Debian's place), named in full: a
// search through PATH could find a program of the same name in the picture
// folder or wherever the saver was started.
//
// A file of its own so that a test build of the module can name a stand-in:
// it links a definition of its own ahead of the backend's library, and the
// linker then never takes this object from the archive.
#include "platform/posix/x11/xscreensaver_grab.h"

const char XScreenSaverGetImagePath[] = "/usr/libexec/xscreensaver/xscreensaver-getimage";
