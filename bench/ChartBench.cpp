// Strip chart speed with the largest log and with 10,000,000 samples per channel, 8 channels.
// BM_ReadValues (one pass summing every value) is the memory-bound floor of a cache rebuild.

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "ECMSChart.h"
#include "LargestLog.h"

namespace zkt::bench {
namespace {

constexpr int kChannels = 8;
constexpr double kSamplePeriod = 0.002;  // 500 samples per second
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// One chart per size, filled once: 8 wandering channels with a cursor.
TECMStripChart& Chart(int64_t Samples)
{
    static std::map<int64_t, std::unique_ptr<TECMStripChart>> charts;
    auto& chart = charts[Samples];
    if (chart)
        return *chart;
    BenchApp();
    chart = std::make_unique<TECMStripChart>();
    chart->resize(kWidth, kHeight + chart->findChild<QScrollBar*>("HorizontalScrollBar")->sizeHint().height());
    chart->BeginUpdate();
    TDoubleDynArray x(Samples);
    for (int64_t i = 0; i < Samples; ++i)
        x[i] = static_cast<double>(i) * kSamplePeriod;
    chart->SetXData(std::move(x));
    for (int k = 0; k < kChannels; ++k) {
        chart->AddChannel();
        TStripChannel& ch = *chart->Channels(k);
        for (int64_t i = 0; i < Samples; ++i)
            ch.SetValue(static_cast<int32_t>(i), 300 + (i * (k + 3)) % 400 + (i / 997) % 50);
        ch.Axis().SetRange(250, 750, 0);
    }
    chart->AddCursor();
    chart->EndUpdate();
    QResizeEvent resize(chart->size(), chart->size());
    QApplication::sendEvent(chart.get(), &resize);
    return *chart;
}

void FitToWidth(TECMStripChart& C)
{
    C.SetXScale(C.XData().back() / C.PlotRect().Width());
    C.ScrollTo(0, true);
}

void FullExpansion(TECMStripChart& C) { C.SetXScale(kSamplePeriod / 3); }

QImage& Canvas()
{
    static QImage image(kWidth, kHeight, QImage::Format_RGB32);
    return image;
}

void PaintRect(TECMStripChart& C, const TRect& R)
{
    QPainter p(&Canvas());
    p.setClipRect(QRect(R.Left, R.Top, R.Width(), R.Height()));
    C.Paint(p, R);
}

// One pass reading every value of the 8 channels: the memory-bound floor of any pass over them.
void BM_ReadValues(benchmark::State& state)
{
    TECMStripChart& chart = Chart(state.range(0));
    for (auto _ : state) {
        // Eight independent sums, so that the pass is bound by memory, not by adding in turn.
        double sums[8] = {};
        for (int k = 0; k < kChannels; ++k) {
            const TSingleDynArray& values = chart.Channels(k)->Values();
            size_t i = 0;
            for (; i + 8 <= values.size(); i += 8)
                for (int lane = 0; lane < 8; ++lane)
                    sums[lane] += values[i + lane];
            for (; i < values.size(); ++i)
                sums[0] += values[i];
        }
        double sum = 0;
        for (double s : sums)
            sum += s;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChannels);
}

// A cache rebuild in memory the cache already holds; arg 1: 0 fit-to-width, 1 full expansion
// (three pixels per sample). Floor: BM_ReadValues of the same size.
void BM_ChartRebuild(benchmark::State& state)
{
    TECMStripChart& chart = Chart(state.range(0));
    if (state.range(1) == 0)
        FitToWidth(chart);
    else
        FullExpansion(chart);
    for (auto _ : state) {
        chart.BeginUpdate();
        chart.EndUpdate();
    }
    state.counters["columns"] = chart.ColumnCount();
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChannels);
    FitToWidth(chart);
}

// Painting the whole chart fitted to its width, from the cache; its cost follows the columns on
// screen, so it must not grow with the samples (the two sizes against each other).
void BM_ChartPaint(benchmark::State& state)
{
    TECMStripChart& chart = Chart(state.range(0));
    FitToWidth(chart);
    chart.Cursors(0).SetIndex(static_cast<int32_t>(state.range(0) / 3));
    for (auto _ : state)
        PaintRect(chart, chart.ClientRect());
}

// A sideways scroll by 41 pixels and the paint of the uncovered strip, back and forth; like the
// paint, it must not grow with the samples.
void BM_ChartScroll(benchmark::State& state)
{
    TECMStripChart& chart = Chart(state.range(0));
    chart.SetXScale(0.1);  // 10 pixels per second: the record is many plots wide
    chart.ScrollTo(10000, true);
    PaintRect(chart, chart.ClientRect());
    const TRect plot = chart.PlotRect();
    const int32_t bottom = plot.Bottom + TECMStripChart::TimeStripHeight;
    int direction = 41;
    for (auto _ : state) {
        chart.ScrollTo(chart.ScrollPos() + direction, true);
        const TRect strip = direction > 0 ? TRect{plot.Right - 1 - direction, plot.Top, plot.Right - 1, bottom}
                                          : TRect{plot.Left + 1, plot.Top, plot.Left + 1 - direction, bottom};
        PaintRect(chart, strip);
        direction = -direction;
    }
    FitToWidth(chart);
}

// Moving a cursor to a time: a search, so it must stay far below a pass (BM_ReadValues).
void BM_ChartSetX(benchmark::State& state)
{
    TECMStripChart& chart = Chart(state.range(0));
    TStripCursor& cursor = chart.Cursors(0);
    const double last = chart.XData().back();
    double at = last / 3;
    for (auto _ : state) {
        cursor.SetX(at);
        at = at < last / 2 ? last * 2 / 3 : last / 3;
    }
    benchmark::DoNotOptimize(cursor.Index());
}

// The first zoom from the whole largest run (8 channels, 1920 wide) to a 5-second view, up to
// its paint: the cache is rebuilt for every column of the record at the new scale, in fresh
// memory (a new chart per iteration, filled, fitted to the width and painted before the clock
// runs, as the user saw it before zooming; the program's very first paint, which loads the
// fonts, is no part of a zoom). Against BM_ReadValues of the same values, one pass that reads
// them all; the zoom cannot go below it, but it also reads the times and writes 40 MB of
// columns into memory the kernel has to clear first, which the pass does not.
void BM_ZoomTo5s(benchmark::State& state)
{
    const TECMStripChart& filled = Chart(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<TECMStripChart>();
        chart->resize(filled.size());
        chart->BeginUpdate();
        std::vector<TSingleDynArray> values;
        for (int k = 0; k < kChannels; ++k) {
            chart->AddChannel();
            chart->Channels(k)->Axis().SetRange(250, 750, 0);
            values.push_back(filled.Channels(k)->Values());
        }
        chart->SetData(filled.XData(), std::move(values));
        chart->EndUpdate();
        QResizeEvent resize(chart->size(), chart->size());
        QApplication::sendEvent(chart.get(), &resize);
        FitToWidth(*chart);
        PaintRect(*chart, chart->ClientRect());
        state.ResumeTiming();
        chart->Zoom(TZoomAnchor::LeftEdge, 5.0 / chart->PlotRect().Width() / chart->XScale());
        PaintRect(*chart, chart->ClientRect());
        state.PauseTiming();
        state.counters["columns"] = chart->ColumnCount();
        chart.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChannels);
}

const int64_t kLarge = static_cast<int64_t>(kLargestLogSamples);
const int64_t kHuge = 10'000'000;

BENCHMARK(BM_ReadValues)->Arg(kLarge)->Arg(kHuge)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomTo5s)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRebuild)
    ->Args({kLarge, 0})
    ->Args({kHuge, 0})
    ->Args({kLarge, 1})
    ->Args({kHuge, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPaint)->Arg(kLarge)->Arg(kHuge)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartScroll)->Arg(kLarge)->Arg(kHuge)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartSetX)->Arg(kLarge)->Arg(kHuge)->Iterations(100000)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace zkt::bench
