#pragma once
// The largest log the logger holds, shared by the benchmarks: 8192 pages of 186 samples.

#include <cstdint>
#include <string>
#include <vector>

#include "ECUTypes.h"

namespace zkt::bench {

constexpr size_t kLargestLogSamples = 8192 * 186;  // 1,523,712
constexpr uint32_t kLargestLogSamplePeriod = 2;    // milliseconds per tick

// Samples at 500 per second with realistic runs and sessions: ticks rise by one, runs of about
// 2 minutes are apart by pauses of 30 s, and every fifth pause lasts an hour, which starts a new
// session; wheels turn and the analog values wander.
std::vector<TLogSample> MakeLargestLog();

// The same log as one session of 26 runs: its hour-long pauses shortened to 30 s.
std::vector<TLogSample> LargestSessionLog();

// The same samples as one run: no pauses at all, as a logger filled by one long ride.
std::vector<TLogSample> OneRunLog();

// A log file's bytes as the tool writes them after a download: the header, the samples, a
// model-7 configuration.
std::string LargestLogFileBytes(const std::vector<TLogSample>& samples);

}  // namespace zkt::bench
