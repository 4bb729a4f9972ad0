#pragma once
// The figure of a short benchmark on a shared machine: the fastest of several repetitions.

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace zkt::bench {

// Other programs on the machine slow this one down in stretches of a second or more, every
// iteration in them alike (neither page faults nor the processor it runs on nor its memory
// layout explain it): the session's decode then takes up to twice as long, a copy up to 1.8
// times, each at its own moments, so that single measurements of the two gave ratios far apart.
// Five repetitions of the fixed iteration count spread over seconds, and their fastest is the
// figure (the console shows their mean, median, spread and fastest).
inline void FastestOfFive(benchmark::internal::Benchmark* b)
{
    b->Repetitions(5)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

}  // namespace zkt::bench
