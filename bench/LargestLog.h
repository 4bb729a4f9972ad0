#pragma once
// The largest log the logger holds, shared by the benchmarks: 8192 pages of 186 samples.

#include <cstdint>
#include <vector>

#include "ECUTypes.h"

namespace zkt::bench {

constexpr size_t kLargestLogSamples = 8192 * 186;  // 1,523,712

// Samples at 500 per second with realistic runs: ticks rise by one, with a pause of 30 s
// between runs of about 2 minutes; wheels turn and the analog values wander.
std::vector<TLogSample> MakeLargestLog();

}  // namespace zkt::bench
