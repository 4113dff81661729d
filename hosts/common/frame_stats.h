// Per-frame CPU times and the one-line summary printed at the end of a run.
#ifndef GOSSAMIRE_HOSTS_COMMON_FRAME_STATS_H
#define GOSSAMIRE_HOSTS_COMMON_FRAME_STATS_H

#include <string>
#include <vector>

struct FrameStats {
  std::vector<double> CpuMilliseconds;  // one entry per frame drawn
  double WallSeconds = 0.0;             // wall-clock time of the frame loop
};

double MeanOf(const std::vector<double>& values);
// Nearest-rank percentile (0 < p <= 100) of unsorted values; 0 when empty.
double PercentileOf(std::vector<double> values, double p);

// "gossamire: N frames, CPU per frame (UpdateStuff+DrawStuff) mean X ms,
// p95 Y ms, Z frames/s".
std::string FormatSummary(const FrameStats& stats);

// CPU time of the calling thread and the monotonic wall clock, in seconds.
double ThreadCpuSeconds();
double WallClockSeconds();

#endif
