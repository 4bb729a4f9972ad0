#include <benchmark/benchmark.h>

#include "DataLogClasses.h"
#include "LargestLog.h"

namespace zkt::bench {
namespace {

// Opening the largest log: the log data block read from memory and split into runs and
// sessions. Compare with BM_CopySamples.
void BM_LoadLog(benchmark::State& state)
{
    TDataLogStore source;
    source.SamplePeriod = kLargestLogSamplePeriod;
    source.SetSamples(MakeLargestLog());
    TMemoryStream block;
    source.SaveToStream(block);

    for (auto _ : state) {
        TBytesView stream(block.Bytes());
        TDataLogStore store;
        store.LoadFromStream(stream);
        benchmark::DoNotOptimize(store.Runs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Samples.size() * sizeof(TLogSample)));
    state.counters["runs"] = source.RunCount();
    state.counters["sessions"] = source.SessionCount();
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
