// The module's quit request on Linux: the module calls GossamireHostPostQuit,
// which this executable exports; the frame loop checks after every call into
// the module whether a quit was asked for and then ends.
#ifndef GOSSAMIRE_HOSTS_COMMON_QUIT_REQUEST_H
#define GOSSAMIRE_HOSTS_COMMON_QUIT_REQUEST_H

#include <cstdint>

extern "C" __attribute__((visibility("default"))) void GossamireHostPostQuit(int32_t exitCode);
// Non-zero once SIGTERM or Ctrl+C has come; the module polls it in its waits.
extern "C" __attribute__((visibility("default"))) int32_t GossamireHostInterrupted();

// Ctrl+C and SIGTERM end the run the same way, with exit code 0, so the
// module still gets EndStuff and the summary is still printed.
void InstallInterruptHandler();

bool QuitRequested();
int32_t QuitExitCode();

// The exit code of a run that FinishRun gave code: a quit the module asked
// for before its set-up was done is a failure even with code 0 (the module's
// fatal errors ask with 0), said on standard error and given as 1.
int RunExitCode(bool setupDone, int code);

#endif
