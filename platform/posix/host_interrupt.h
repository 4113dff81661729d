// Whether the host has been asked to stop (SIGTERM, Ctrl+C), so that a wait
// inside the module (the one-second repaint wait, a helper program, the
// desktop portal) can end early and let the host call EndStuff at once.
//
// The host exports GOSSAMIRE_HOST_INTERRUPTED_SYMBOL from its executable;
// without it (a host that never heard of it) nothing is ever interrupted.
#ifndef GOSSAMIRE_PLATFORM_POSIX_HOST_INTERRUPT_H
#define GOSSAMIRE_PLATFORM_POSIX_HOST_INTERRUPT_H

// True once the host has caught a stop signal. Cheap: safe to poll in a loop.
bool HostInterrupted();

#endif
