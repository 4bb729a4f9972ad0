#include <malloc.h>

#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "BulkMemory.h"
#include "Fastest.h"
#include "LargestLog.h"

namespace zkt::bench {
namespace {

// Blocks of a MiB and more come from the system when allocated and go back to it when freed, as
// in a program that has just started (left to itself, the allocator keeps freed blocks after the
// first and hands them out again warm, so that a benchmark's memory would depend on what ran
// before it and on how many iterations the library picked).
const bool kFreshLargeBlocks = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    return true;
}();

enum class TTarget { Warm, Fresh, FreshHuge };

// The floor every log benchmark is measured against: a plain copy of the largest log's bytes.
// Arg 0: into the same memory each time, for paths that reuse theirs; 1: into fresh memory each
// time; 2: into fresh memory that asks for huge pages, as the viewer's large arrays do (the
// floor of the paths that get fresh memory). 1 against 2 is what huge pages give.
void BM_CopySamples(benchmark::State& state)
{
    benchmark::DoNotOptimize(kFreshLargeBlocks);
    const auto target = static_cast<TTarget>(state.range(0));
    const std::vector<TLogSample> source = MakeLargestLog();
    const size_t bytes = source.size() * sizeof(TLogSample);
    std::unique_ptr<TLogSample[]> warm(new TLogSample[source.size()]);
    std::memcpy(warm.get(), source.data(), bytes);
    for (auto _ : state) {
        std::unique_ptr<TLogSample[]> fresh;
        TLogSample* to = warm.get();
        if (target != TTarget::Warm) {
            fresh.reset(new TLogSample[source.size()]);
            to = fresh.get();
            if (target == TTarget::FreshHuge)
                AdviseHugePages(to, bytes);
        }
        std::memcpy(to, source.data(), bytes);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// Into memory in use it is short enough to be slowed down whole by other programs: the fastest
// of five repetitions.
BENCHMARK(BM_CopySamples)
    ->ArgName("fresh")
    ->Arg(0)
    ->Iterations(20)
    ->Apply(FastestOfFive)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySamples)->ArgName("fresh")->DenseRange(1, 2)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
