#pragma once
// A small log for the viewer's form tests: two sessions of three runs each, 100 ms per tick,
// runs of 20 s (200 samples) 5 s apart, an hour and more between the sessions; model 7 with
// travel potentiometers, travel rising through each run (its controller: LoadModel7Controller).

#include <cstdint>
#include <vector>

#include "DataLogClasses.h"
#include "LogFileBuilder.h"
#include "Model7Controller.h"

namespace zkt::test {

constexpr uint32_t kFormsLogPeriodMs = 100;
constexpr uint32_t kFormsLogRunSamples = 200;

inline void FillFormsStore(TDataLogStore& store)
{
    const TModel7Setup setup;
    std::vector<TLogSample> samples;
    uint32_t tick = 1000;
    for (int session = 0; session < 2; ++session) {
        for (int run = 0; run < 3; ++run) {
            std::vector<TLogSample> part = RidingSamples(tick, kFormsLogRunSamples, 20, setup);
            for (uint32_t i = 0; i < part.size(); ++i)
                part[i].Analog[0] = FrontTravelRaw(setup, 0.16 * i / kFormsLogRunSamples);
            samples.insert(samples.end(), part.begin(), part.end());
            tick += kFormsLogRunSamples + 50;
        }
        tick += 0x200000;
    }
    store.SamplePeriod = kFormsLogPeriodMs;
    store.SetSamples(std::move(samples));
}

}  // namespace zkt::test
