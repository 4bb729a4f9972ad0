#include <benchmark/benchmark.h>

#include "ECUClasses.h"
#include "Fastest.h"
#include "LargestLog.h"
#include "Model7Controller.h"
#include "RunDisplay.h"

namespace zkt::bench {
namespace {

// Decoding the largest log's one session of 26 runs into the values of eight chart channels,
// the wheel speeds, travel velocities and events, as the run display does (its value tables, in
// the memory of the session shown before). Floor: BM_CopySamples/fresh:0, a copy of the same
// bytes into memory already in use; both the fastest of five repetitions.
void BM_DecodeSession(benchmark::State& state)
{
    TController controller;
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
    test::SetUpModel7Controller(controller, rec);
    TLogSetup setup = kDefaultLogSetup;
    setup.SamplePeriod = 2000;  // 500 samples per second
    controller.SetLogSetup(setup);
    controller.MarkConfigValid();

    TDataLogStore store;
    store.SamplePeriod = kLargestLogSamplePeriod;
    store.SetSamples(LargestSessionLog());
    const TDisplayArray layout = {{epFrontTravel, euCm, {}},  {epRearTravel, euCm, {}},   {epFrontSpeed, euKmh, {}},
                                  {epRearSpeed, euKmh, {}},   {epFrontAccel, euG, {}},    {epLateralAccel, euG, {}},
                                  {epVerticalAccel, euG, {}}, {epBatteryVolt, euVolt, {}}};
    TRunView view;
    ComputeRun(store, controller, layout, TAnalysisConfig(), -1, view);
    for (auto _ : state) {
        ComputeRun(store, controller, layout, TAnalysisConfig(), -1, view);
        benchmark::DoNotOptimize(view.Values.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * store.Samples.size()));
}
BENCHMARK(BM_DecodeSession)->Iterations(10)->Apply(FastestOfFive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
