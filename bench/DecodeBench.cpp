#include <iterator>

#include <benchmark/benchmark.h>

#include "ECUClasses.h"
#include "LargestLog.h"

namespace zkt::bench {
namespace {

// What the viewer does for a whole log: reset the decoder, then decode every sample in order
// and ask for the values of eight channels.
void BM_DecodeSession(benchmark::State& state)
{
    const std::vector<TLogSample> samples = MakeLargestLog();
    TController controller;
    controller.Model = 7;
    controller.SetupDeviceModel();
    TConfigRecord rec{};
    rec.FrontTeeth = 12;
    rec.RearTeeth = 12;
    rec.FrontCircumference = 2.1f;
    rec.RearCircumference = 2.1f;
    rec.FrontTravel = 0.16f;
    rec.RearTravel = 0.15f;
    rec.FrontZeroRaw = 700;
    rec.RearZeroRaw = 720;
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 6; ++p)
            rec.AccelCal[k][p] = p == 2 * k ? 612.0f : p == 2 * k + 1 ? 412.0f : 512.0f;
    }
    controller.SetConfigRecord(rec);
    TLogSetup setup = kDefaultLogSetup;
    setup.SamplePeriod = 2000;  // 500 samples per second
    controller.SetLogSetup(setup);
    controller.MarkConfigValid();

    struct Channel {
        uint8_t Param, Unit;
    };
    const Channel channels[] = {{epFrontTravel, euCm}, {epRearTravel, euCm},        {epFrontSpeed, euKmh},
                                {epRearSpeed, euKmh},  {epFrontAccel, euG},         {epLateralAccel, euG},
                                {epVerticalAccel, euG}, {epBatteryVolt, euVolt}};
    for (auto _ : state) {
        controller.ResetDecoder();
        // One sum per channel, so that the sums do not chain the calls one after the other.
        double sums[std::size(channels)] = {};
        for (const TLogSample& sample : samples) {
            controller.DecodeSample(sample);
            for (size_t i = 0; i < std::size(channels); ++i)
                sums[i] += controller.ParamValue(channels[i].Param, channels[i].Unit);
        }
        benchmark::DoNotOptimize(sums);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_DecodeSession)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
