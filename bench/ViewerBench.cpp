// Opening the largest log from a file and showing its whole session in a chart 1920 pixels wide,
// and "Show all runs" on it: what the viewer does with a full logger's download.

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <span>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "LargestLog.h"
#include "RunChart.h"
#include "TempDir.h"
#include "ViewLogModel.h"

namespace zkt::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The log as the tool writes it after a download, in a folder that lives as long as the program.
const std::string& LargestLogFile()
{
    static test::TempDir dir;
    static const std::string path = [] {
        const std::string file = dir.File("largest.ZKTog");
        test::WriteFileBytes(file, LargestLogFileBytes(LargestSessionLog()));
        return file;
    }();
    return path;
}

size_t HashFloats(size_t seed, std::span<const float> values)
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

// A chart as the viewer's main window holds it, 1920 x 1080, with the layout's channels.
std::unique_ptr<TECMStripChart> ShownChart(const TDisplayArray& layout)
{
    auto chart = std::make_unique<TECMStripChart>();
    chart->resize(kWidth, kHeight + chart->findChild<QScrollBar*>("HorizontalScrollBar")->sizeHint().height());
    RebuildChannels(*chart, layout);
    QResizeEvent resize(chart->size(), chart->size());
    QApplication::sendEvent(chart.get(), &resize);
    return chart;
}

// What ShowRun does to the chart and the arrays, up to the chart's cache built for the new
// range (the paint is BM_PaintSession's).
void Show(TECMStripChart& chart, TViewLogModel& model, int32_t code, TRunView& view)
{
    chart.BeginUpdate();
    ShowRangeInChart(chart, *model.Store, model.Controller, model.ChartLayout, model.AnalysisConfig, code, view);
    chart.EndUpdate();
}

// Opening the largest log from its file and showing its one session of 26 runs, up to the chart
// ready to paint, in fresh memory each time as in a new program (a new document and chart per iteration,
// made before the clock runs). Floor: BM_CopySamples/fresh:2, the log's bytes copied into fresh
// memory with huge pages, as the viewer's large arrays get.
void BM_OpenAndShowSession(benchmark::State& state)
{
    BenchApp();
    const std::string& path = LargestLogFile();
    {
        TViewLogModel model;
        model.OpenLogFile(path);
        model.Controller.FrontSpeed = model.Controller.RearSpeed = 0;
        const TRunView check = ComputeRun(*model.Store, model.Controller, model.ChartLayout, model.AnalysisConfig, -1);
        if (ViewHash(check) != ReferenceHash(model, check)) {
            state.SkipWithError("the display's values differ from the controller's");
            return;
        }
        state.counters["samples"] = static_cast<double>(check.ShownCount);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<TViewLogModel>();
        model->ChartLayout = DefaultChartLayout();
        auto chart = ShownChart(model->ChartLayout);
        TRunView view;
        state.ResumeTiming();
        model->OpenLogFile(path);
        Show(*chart, *model, -1, view);
        state.PauseTiming();
        chart.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargestLogSamples * sizeof(TLogSample)));
}
BENCHMARK(BM_OpenAndShowSession)->Iterations(5)->Unit(benchmark::kMillisecond);

// "Show all runs" on the 26-run session of the largest log, with its first run shown: what the
// user waits for after the click, up to the chart ready to paint. Each iteration starts from a new chart
// showing the first run (made before the clock runs), so the session's arrays take fresh memory
// as they do the first time. Floor: BM_CopySamples/fresh:2.
void BM_ShowAllRuns(benchmark::State& state)
{
    BenchApp();
    TViewLogModel model;
    model.OpenLogFile(LargestLogFile());
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = ShownChart(model.ChartLayout);
        TRunView view;
        Show(*chart, model, 0, view);
        state.ResumeTiming();
        Show(*chart, model, -1, view);
        state.PauseTiming();
        chart.reset();
        view = TRunView();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargestLogSamples * sizeof(TLogSample)));
    state.counters["runs"] = model.Store->RunCount();
}
BENCHMARK(BM_ShowAllRuns)->Iterations(5)->Unit(benchmark::kMillisecond);

// The paint that follows: the whole window with the session fitted to its width, its traces and
// the highlights of every event (this log has thousands). Floor: BM_ChartPaint/1523712, the
// same size of chart painting traces without highlights.
void BM_PaintSession(benchmark::State& state)
{
    BenchApp();
    TViewLogModel model;
    model.OpenLogFile(LargestLogFile());
    auto chart = ShownChart(model.ChartLayout);
    TRunView view;
    Show(*chart, model, -1, view);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart->Paint(painter, chart->ClientRect());
    }
    size_t events = 0;
    for (int32_t c = 0; c < chart->ChannelCount(); ++c)
        events += chart->Channels(c)->Highlights().size();
    state.counters["highlights"] = static_cast<double>(events);
}
BENCHMARK(BM_PaintSession)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
