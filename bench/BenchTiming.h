#pragma once
// Timing shared by the benchmarks: a steady clock, medians and repeated runs of one piece
// of work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

using TBenchClock = std::chrono::steady_clock;

// Seconds from some fixed start.
inline double Now() { return std::chrono::duration<double>(TBenchClock::now().time_since_epoch()).count(); }

inline double MsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TBenchClock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds of a run of the work: the median and the longest of `runs`, after one
// run that warms up.
struct TTimes {
  double Median = 0;
  double Max = 0;
};

template <class F>
TTimes Measure(int runs, F work) {
  work();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = TBenchClock::now();
    work();
    times.push_back(MsSince(start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

// A benchmark's main: what run returns, or 1 with the error told on stderr.
template <class F>
int RunBenchMain(const char* name, F run) {
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}
