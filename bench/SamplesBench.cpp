#include <cstring>

#include <benchmark/benchmark.h>

#include "LargestLog.h"

namespace zkt::bench {

std::vector<TLogSample> MakeLargestLog()
{
    std::vector<TLogSample> samples(kLargestLogSamples);
    uint32_t tick = 1000;
    for (size_t i = 0; i < samples.size(); ++i) {
        TLogSample& s = samples[i];
        if (i % 60000 == 0 && i != 0)  // every 2 minutes a pause of 30 s, every fifth one an hour
            tick += (i / 60000) % 5 == 0 ? 1800000 : 15000;
        else
            tick += 1;
        s.Tick = tick;
        s.FrontPulses = static_cast<uint8_t>(i / 37);
        s.RearPulses = static_cast<uint8_t>(i / 41);
        s.FrontPulseTime = static_cast<uint16_t>(i * 20 - (i % 37) * 20);
        s.RearPulseTime = static_cast<uint16_t>(i * 20 - (i % 41) * 20);
        for (int a = 0; a < 6; ++a)
            s.Analog[a] = static_cast<uint16_t>(300 + (i * (a + 3)) % 400);
    }
    return samples;
}

namespace {

// The floor every log benchmark is measured against: a plain copy of the largest log's bytes.
void BM_CopySamples(benchmark::State& state)
{
    const std::vector<TLogSample> source = MakeLargestLog();
    std::vector<TLogSample> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(TLogSample));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size() * sizeof(TLogSample)));
}
BENCHMARK(BM_CopySamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
