/*
 * Builds the synthetic largest log and its variants for the benchmarks: MakeLargestLog produces
 * the samples, and the other functions each take a copy of them and rewrite only the ticks, or
 * wrap them into file bytes with a header and a model-7 configuration.
 */
#include "LargestLog.h"

#include "LogFileBuilder.h"

namespace zkt::bench {

std::vector<TLogSample> MakeLargestLog()
{
    std::vector<TLogSample> samples(kLargestLogSamples);
    uint32_t tick = 1000;
    for (size_t i = 0; i < samples.size(); ++i) {
        TLogSample& s = samples[i];
        // The jump replaces the usual +1, so each pause is exactly 15000 or 1800000 ticks; at i =
        // 300000, (300000 / 60000) % 5 == 0 selects the hour.
        if (i % 60000 == 0 && i != 0)  // every 2 minutes a pause of 30 s, every fifth one an hour
            tick += (i / 60000) % 5 == 0 ? 1800000 : 15000;
        else
            tick += 1;
        s.Tick = tick;
        s.FrontPulses = static_cast<uint8_t>(i / 37);
        s.RearPulses = static_cast<uint8_t>(i / 41);
        // This is the time of the latest front pulse step, for example i = 40 gives (40 - 3) * 20
        // = 740; it wraps at 16 bits.
        s.FrontPulseTime = static_cast<uint16_t>(i * 20 - (i % 37) * 20);
        s.RearPulseTime = static_cast<uint16_t>(i * 20 - (i % 41) * 20);
        for (int a = 0; a < 6; ++a)
            s.Analog[a] = static_cast<uint16_t>(300 + (i * (a + 3)) % 400);
    }
    return samples;
}

std::vector<TLogSample> LargestSessionLog()
{
    constexpr uint32_t kLongestPause = 15000;  // ticks: 30 s, well inside one session
    std::vector<TLogSample> samples = MakeLargestLog();
    uint32_t removed = 0;
    uint32_t previous = samples[0].Tick;
    for (TLogSample& s : samples) {
        const uint32_t pause = s.Tick - previous;
        previous = s.Tick;
        // A pause of 1800000 adds 1785000 to removed. Every later tick shifts by the running
        // total, so each pause is left at no more than 15000.
        if (pause > kLongestPause)
            removed += pause - kLongestPause;
        s.Tick -= removed;
    }
    return samples;
}

std::vector<TLogSample> OneRunLog()
{
    std::vector<TLogSample> samples = MakeLargestLog();
    uint32_t tick = samples[0].Tick;
    for (TLogSample& s : samples)
        s.Tick = tick++;
    return samples;
}

std::string LargestLogFileBytes(const std::vector<TLogSample>& samples)
{
    return test::TBytes()
        .U16(10)
        .U16(0)
        .Raw(test::LogDataBlock(kLargestLogSamplePeriod, samples, 46000.123456789))
        .Raw(test::Model7ConfigStream())
        .Str();
}

}  // namespace zkt::bench
