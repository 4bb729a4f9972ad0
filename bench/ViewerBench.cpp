// Opening the largest log from a file and showing its whole session in a chart 1920 pixels wide,
// what the viewer does with a full logger's download. Compare with BM_CopySamples.

#include <QResizeEvent>
#include <QScrollBar>

#include <functional>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "LargestLog.h"
#include "LogFileBuilder.h"
#include "RunChart.h"
#include "TempDir.h"
#include "ViewLogModel.h"

namespace zkt::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kLongestPause = 15000;  // ticks: 30 s, well inside one session

// The largest log as one session: its hour-long pauses shortened to 30 s.
std::vector<TLogSample> OneSessionLog()
{
    std::vector<TLogSample> samples = MakeLargestLog();
    uint32_t removed = 0;
    uint32_t previous = samples[0].Tick;
    for (TLogSample& s : samples) {
        const uint32_t pause = s.Tick - previous;
        previous = s.Tick;
        if (pause > kLongestPause)
            removed += pause - kLongestPause;
        s.Tick -= removed;
    }
    return samples;
}

// The log as the tool writes it after a download, in a folder that lives as long as the program.
const std::string& LargestLogFile()
{
    static test::TempDir dir;
    static const std::string path = [] {
        const std::string file = dir.File("largest.ZKTog");
        const test::TBytes bytes = test::TBytes()
                                       .U16(10)
                                       .U16(0)
                                       .Raw(test::LogDataBlock(kLargestLogSamplePeriod, OneSessionLog(), 46000.123456789))
                                       .Raw(test::Model7ConfigStream());
        test::WriteFileBytes(file, bytes.Str());
        return file;
    }();
    return path;
}

size_t HashFloats(size_t seed, const std::vector<float>& values)
{
    for (float v : values)
        seed = seed * 1000003u ^ std::hash<float>{}(v);
    return seed;
}

// The values the chart channels and velocities would hold if every sample asked the controller
// for every value; the display must give the same, bit for bit.
size_t ReferenceHash(TViewLogModel& model, const TRunView& view)
{
    TController& c = model.Controller;
    c.FrontSpeed = c.RearSpeed = 0;
    c.ResetDecoder();
    std::vector<std::vector<float>> values(model.ChartLayout.size(), std::vector<float>(view.ShownCount));
    std::vector<float> velocity(view.ShownCount);
    std::vector<float> travel(view.ShownCount);
    for (int32_t i = 0; i < view.ShownCount; ++i) {
        c.DecodeSample(model.Store->Samples[view.FirstSample + i]);
        for (size_t k = 0; k < values.size(); ++k) {
            const float v = c.ParamValue(model.ChartLayout[k].Param, model.ChartLayout[k].UnitCode);
            values[k][i] = std::isnan(v) ? 0.0f : v;
        }
        travel[i] = c.GetParamValue(epFrontTravel);
        if (i > 2)
            velocity[i - 1] = static_cast<float>((double{travel[i]} - travel[i - 2]) * 500 / model.Store->SamplePeriod);
    }
    size_t hash = HashFloats(0, velocity);
    for (const auto& v : values)
        hash = HashFloats(hash, v);
    return hash;
}

size_t ViewHash(const TRunView& view)
{
    size_t hash = HashFloats(0, view.FrontVelocity);
    for (const auto& v : view.Values)
        hash = HashFloats(hash, v);
    return hash;
}

void BM_OpenAndShowSession(benchmark::State& state)
{
    BenchApp();
    const std::string& path = LargestLogFile();
    TViewLogModel model;
    model.OpenLogFile(path);
    TECMStripChart chart;
    chart.resize(kWidth, kHeight + chart.findChild<QScrollBar*>("HorizontalScrollBar")->sizeHint().height());
    RebuildChannels(chart, model.ChartLayout);
    QResizeEvent resize(chart.size(), chart.size());
    QApplication::sendEvent(&chart, &resize);

    model.Controller.FrontSpeed = model.Controller.RearSpeed = 0;
    const TRunView check = ComputeRun(*model.Store, model.Controller, model.ChartLayout, model.AnalysisConfig, -1);
    if (ViewHash(check) != ReferenceHash(model, check)) {
        state.SkipWithError("the display's values differ from the controller's");
        return;
    }

    for (auto _ : state) {
        model.OpenLogFile(path);
        TRunView view = ComputeRun(*model.Store, model.Controller, model.ChartLayout, model.AnalysisConfig, -1);
        chart.BeginUpdate();
        ShowRunInChart(chart, view, model.ChartLayout, model.AnalysisConfig);
        chart.EndUpdate();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargestLogSamples * sizeof(TLogSample)));
    state.counters["samples"] = static_cast<double>(check.ShownCount);
    state.counters["columns"] = chart.ColumnCount();
}
BENCHMARK(BM_OpenAndShowSession)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
