// The Linux hosts' clocks, in seconds: CPU time of the calling thread and the
// monotonic wall clock.
#ifndef GOSSAMIRE_HOSTS_COMMON_CLOCKS_H
#define GOSSAMIRE_HOSTS_COMMON_CLOCKS_H

double ThreadCpuSeconds();
double WallClockSeconds();

#endif
