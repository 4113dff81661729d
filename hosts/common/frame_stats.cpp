/*
 * Collects frame times and condenses them into a summary line. RecordFrame feeds a running sum and
 * a bounded ring; FormatSummary takes the mean from the sum and the percentile from the ring. The
 * frame count also picks the ring slot, so it must advance exactly once per recorded time.
 */
#include "hosts/common/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double MeanOf(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// Sorts its own copy, because the caller's ring must keep its order for slots to be replaced
// oldest first.
double PercentileOf(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Ten values at p = 95 give ceil(9.5) = 10, hence index 9, the largest. A rank below 1 takes the
  // first value, and the min below caps a p above 100.
  double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

void RecordFrame(FrameStats* stats, double cpuMilliseconds) {
  // The ring is sized once, at the first frame, so the frames after it
  // allocate nothing.
  if (stats->CpuMilliseconds.capacity() < KeptFrameTimes) {
    stats->CpuMilliseconds.reserve(KeptFrameTimes);
  }
  // Computed before Frames goes up: frame 0 gets slot 0, and with 60000 frames recorded the next
  // one wraps to slot 0 again.
  const size_t slot = static_cast<size_t>(stats->Frames) % KeptFrameTimes;
  if (slot < stats->CpuMilliseconds.size()) {
    stats->CpuMilliseconds[slot] = cpuMilliseconds;
  } else {
    stats->CpuMilliseconds.push_back(cpuMilliseconds);
  }
  ++stats->Frames;
  stats->CpuSum += cpuMilliseconds;
  stats->LastCpuMilliseconds = cpuMilliseconds;
}

std::string FormatSummary(const FrameStats& stats) {
  const double frames = static_cast<double>(stats.Frames);
  // A run without wall time or frames reports 0 here and below rather than dividing by zero.
  double fps = stats.WallSeconds > 0.0 ? frames / stats.WallSeconds : 0.0;
  double mean = stats.Frames > 0 ? stats.CpuSum / frames : 0.0;
  char line[256];
  snprintf(line, sizeof line,
           "gossamire: %ld frames, CPU per frame (UpdateStuff+DrawStuff) mean %.3f ms, "
           "p95 %.3f ms, %.1f frames/s",
           stats.Frames, mean, PercentileOf(stats.CpuMilliseconds, 95.0), fps);
  return line;
}
