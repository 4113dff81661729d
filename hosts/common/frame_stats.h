// Per-frame CPU times and the one-line summary printed at the end of a run.
#ifndef GOSSAMIRE_HOSTS_COMMON_FRAME_STATS_H
#define GOSSAMIRE_HOSTS_COMMON_FRAME_STATS_H

#include <cstddef>
#include <string>
#include <vector>

// A saver runs for hours: the times behind the percentile are kept for the
// latest frames only (about half an hour at 33 frames a second), so a run of
// any length holds the same memory.
constexpr size_t KeptFrameTimes = 60000;

struct FrameStats {
  long Frames = 0;                      // frames drawn
  double CpuSum = 0.0;                  // CPU milliseconds of all of them
  double LastCpuMilliseconds = 0.0;     // of the latest frame
  std::vector<double> CpuMilliseconds;  // the latest KeptFrameTimes frames', in a ring
  double WallSeconds = 0.0;             // wall-clock time of the frame loop
};

// Counts a frame of that many CPU milliseconds; past KeptFrameTimes frames
// its time takes the oldest one's place.
void RecordFrame(FrameStats* stats, double cpuMilliseconds);

double MeanOf(const std::vector<double>& values);
// Nearest-rank percentile (0 < p <= 100) of unsorted values; 0 when empty.
double PercentileOf(std::vector<double> values, double p);

// "gossamire: N frames, CPU per frame (UpdateStuff+DrawStuff) mean X ms,
// p95 Y ms, Z frames/s": the mean over all frames, the percentile over the
// kept ones.
std::string FormatSummary(const FrameStats& stats);

#endif
