// The host as an XScreenSaver display mode: draws on the window XScreenSaver
// gives it, at a capped frame rate, until SIGTERM.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_HOST_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_HOST_H

// Parses the hack's command line, loads the module and runs it. Returns the
// exit status: 0 at a normal end, the module's after its quit request, 1 when
// the module, the window or its context cannot be had, 2 for an invalid
// command line.
int RunXScreenSaverHack(int argc, char** argv);

#endif
