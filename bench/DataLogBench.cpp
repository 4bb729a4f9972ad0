#include <benchmark/benchmark.h>

#include "DataLogClasses.h"
#include "LargestLog.h"

namespace zkt::bench {
namespace {

// Opening the largest log: the log data block read from memory into a new store (fresh memory)
// and split into runs and sessions. Floor: BM_CopySamples/fresh:2, the same bytes copied into
// fresh memory with huge pages, as the store's samples get.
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
        benchmark::DoNotOptimize(store.Runs().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Samples.size() * sizeof(TLogSample)));
    state.counters["runs"] = source.RunCount();
    state.counters["sessions"] = source.SessionCount();
}
BENCHMARK(BM_LoadLog)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
