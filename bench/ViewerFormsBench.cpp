// The histogram and the export over the largest session of the largest log. BM_Histogram counts
// its front travel values into bands, next to BM_HistogramBaseline, one pass adding them up;
// BM_ExportSession writes its text, next to BM_ExportSessionBaseline, the same numbers formatted
// by std::to_chars into memory.

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>

#include "ExportText.h"
#include "Fastest.h"
#include "Histogram.h"
#include "LargestLog.h"
#include "Model7Controller.h"
#include "RunDisplay.h"

namespace zkt::bench {
namespace {

struct TLargestSession {
    TDataLogStore Store;
    TController Controller;
    TRunView View;              // the session as the chart shows it with the default layout
    std::vector<float> Travel;  // front travel in % of the session's samples
};

const TLargestSession& LargestSession()
{
    static const std::unique_ptr<TLargestSession> session = [] {
        auto made = std::make_unique<TLargestSession>();
        TLargestSession& s = *made;
        test::LoadModel7Controller(s.Controller);
        s.Store.SamplePeriod = kLargestLogSamplePeriod;
        s.Store.SetSamples(MakeLargestLog());
        int32_t largest = 0;
        int32_t most = -1;
        for (int32_t k = 0; k < s.Store.SessionCount(); ++k) {
            TSessionRecord r;
            s.Store.GetSession(k, r);
            if (r.RunCount == 0)
                continue;
            const int32_t count =
                s.Store.RunLastSample(r.FirstRun + r.RunCount - 1) - s.Store.RunFirstSample(r.FirstRun);
            if (count > most) {
                most = count;
                largest = k;
            }
        }
        s.View = ComputeRun(s.Store, s.Controller, DefaultChartLayout(), TAnalysisConfig(), -(largest + 1));
        s.Travel = HistogramValues(s.Store, s.Controller, epFrontTravel, euTravelPercent, s.View.FirstSample,
                                   s.View.FirstSample + s.View.ShownCount);
        return made;
    }();
    return *session;
}

// Counting the session's front travel values into 5 % bands. Floor: BM_HistogramBaseline; both
// the fastest of five repetitions.
void BM_Histogram(benchmark::State& state)
{
    const std::vector<float>& values = LargestSession().Travel;
    for (auto _ : state) {
        THistogram h = ComputeHistogram(values, 5, true);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Histogram)->Iterations(100)->Apply(FastestOfFive)->Unit(benchmark::kMillisecond);

// One pass adding the same values up in order, as the histogram's average does. The floor: the
// histogram reads every value at least this once and needs this very sum, in double precision
// and in order (each addition waits for the one before), so that its average stays the same to
// the last bit. Other programs on the machine slow this chain of additions the least, which is
// why both are the fastest of five repetitions.
void BM_HistogramBaseline(benchmark::State& state)
{
    const std::vector<float>& values = LargestSession().Travel;
    for (auto _ : state) {
        double sum = 0;
        for (float v : values)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_HistogramBaseline)->Iterations(100)->Apply(FastestOfFive)->Unit(benchmark::kMillisecond);

TExportTable SessionTable()
{
    const TLargestSession& s = LargestSession();
    const TDisplayArray layout = DefaultChartLayout();
    TExportTable table{"Session 1/1, 5 runs", s.View.X, {}, 0, s.View.ShownCount - 1};
    for (size_t c = 0; c < layout.size(); ++c)
        table.Columns.push_back({"channel", s.View.Values[c], EcuUnits[layout[c].UnitCode].Decimals});
    return table;
}

// The session's export text. Floor: BM_ExportSessionBaseline.
void BM_ExportSession(benchmark::State& state)
{
    const TExportTable table = SessionTable();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = ExportText(table);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExportSession)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same numbers formatted by std::to_chars into memory, without quoting or the user's separator.
void BM_ExportSessionBaseline(benchmark::State& state)
{
    const TExportTable table = SessionTable();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        text.reserve(static_cast<size_t>(table.Last + 1) * (12 + 12 * table.Columns.size()));
        char buf[64];
        for (int32_t i = 0; i <= table.Last; ++i) {
            text.append(buf, std::to_chars(buf, buf + sizeof buf, table.X[i], std::chars_format::fixed, 3).ptr);
            for (const TExportColumn& column : table.Columns) {
                text += '\t';
                text.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<double>(column.Values[i]),
                                               std::chars_format::fixed, column.Decimals)
                                     .ptr);
            }
            text += "\r\n";
        }
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExportSessionBaseline)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
