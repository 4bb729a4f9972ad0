#include "Histogram.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "RunNavigation.h"
#include "SChartMath.h"
#include "SChartUtils.h"

namespace zkt {

namespace {

std::string WholePercent(double value)
{
    const std::optional<int32_t> whole = TryRound32(value);
    return whole ? std::to_string(*whole) + "%" : "-";
}

// The sign of the first value of the greatest magnitude (true when every value is 0): the
// greatest magnitude found in independent lanes, then the first value that has it. A NaN is
// never the greatest.
bool FirstGreatestIsPositive(std::span<const float> values)
{
    constexpr size_t kLanes = 8;
    float lanes[kLanes] = {};
    size_t i = 0;
    for (; i + kLanes <= values.size(); i += kLanes)
        for (size_t k = 0; k < kLanes; ++k) {
            const float a = std::fabs(values[i + k]);
            lanes[k] = a > lanes[k] ? a : lanes[k];
        }
    float greatest = 0;
    for (; i < values.size(); ++i)
        greatest = std::fabs(values[i]) > greatest ? std::fabs(values[i]) : greatest;
    for (float lane : lanes)
        greatest = lane > greatest ? lane : greatest;
    if (greatest > 0) {
        for (float v : values) {
            if (std::fabs(v) == greatest)
                return v > 0;
        }
    }
    return true;
}

// Counts per band, kept in four sets in turn so that values of one band in a row do not wait for
// each other's increments; the sets are added up at the end.
class TBandCounts {
public:
    explicit TBandCounts(int32_t bands) : BandCount(bands), Partial(4 * static_cast<size_t>(bands), 0) {}

    int32_t Bands() const { return BandCount; }
    void Add(int32_t k)
    {
        ++Partial[Turn + static_cast<size_t>(k) * 4];
        Turn = (Turn + 1) & 3;
    }
    std::vector<int32_t> Sums() const
    {
        std::vector<int32_t> sums(static_cast<size_t>(BandCount));
        for (int32_t k = 0; k < BandCount; ++k) {
            const int32_t* p = &Partial[static_cast<size_t>(k) * 4];
            sums[static_cast<size_t>(k)] = p[0] + p[1] + p[2] + p[3];
        }
        return sums;
    }

private:
    int32_t BandCount;
    std::vector<int32_t> Partial;
    size_t Turn = 0;
};

// Counts the values, their signs turned unless positive, into bands of a whole width that make
// 100 % exactly; gives their sum. Whole band widths put every band edge on a whole percent: a
// value between two whole numbers i and i + 1 lies in band i / W, and a whole value on an edge
// m W, where (v - W/2) / W is a half, goes to the even one of m - 1 and m. Tables over the whole
// part replace a division per value.
double CountInWholeBands(std::span<const float> values, bool positive, int32_t whole, TBandCounts& counts)
{
    std::array<int32_t, 100> between{};
    std::array<int32_t, 100> onWhole{};
    for (int32_t i = 0; i < 100; ++i) {
        between[i] = i / whole;
        const int32_t m = i / whole;
        onWhole[i] = i % whole != 0 ? m : std::max(0, (m - 1) % 2 == 0 ? m - 1 : m);
    }
    const int32_t bands = counts.Bands();
    double sum = 0;
    for (float f : values) {
        const float v = positive ? f : -f;
        sum += v;
        int32_t k;
        if (!(v > 0))  // also keeps a value that is no number out of the conversion
            k = 0;
        else if (v >= 100)
            k = bands - 1;
        else {
            const auto i = static_cast<int32_t>(v);
            k = static_cast<float>(i) == v ? onWhole[i] : between[i];
        }
        counts.Add(k);
    }
    return sum;
}

// The same for any band width: band k = Round((v - W/2) / W), halves to even, held within the
// bands.
double CountInBands(std::span<const float> values, bool positive, double binWidth, TBandCounts& counts)
{
    const int32_t bands = counts.Bands();
    const double half = binWidth / 2;
    const double lastCentre = bands - 0.5;
    double sum = 0;
    for (float f : values) {
        const double v = positive ? f : -static_cast<double>(f);
        sum += v;
        const double x = (v - half) / binWidth;
        int32_t k;
        if (!(x > 0.5))  // also keeps a value that is no number out of the conversion
            k = 0;
        else if (x >= lastCentre)
            k = bands - 1;
        else
            k = static_cast<int32_t>(FastRound(x));
        counts.Add(k);
    }
    return sum;
}

// Empties the lowest occupied band unless it holds every value (total); gives what it held.
int32_t DiscardLowestBand(std::vector<int32_t>& counts, int32_t total)
{
    const auto lowest = std::find_if(counts.begin(), counts.end(), [](int32_t c) { return c > 0; });
    if (lowest == counts.end() || *lowest >= total)
        return 0;
    const int32_t discarded = *lowest;
    *lowest = 0;
    return discarded;
}

// The first band whose count is greater than every earlier one's; 0 when all are empty.
int32_t MostPopulatedBand(const std::vector<int32_t>& counts)
{
    int32_t best = 0;
    int32_t band = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] > best) {
            best = counts[k];
            band = static_cast<int32_t>(k);
        }
    }
    return band;
}

}  // namespace

std::vector<float> HistogramValues(const TDataLogStore& store, TController& controller, uint8_t param, uint8_t unitCode,
                                   int32_t first, int32_t end)
{
    std::vector<float> values;
    values.reserve(static_cast<size_t>(std::max(0, end - first)));
    controller.ResetDecoder();
    TLogSample sample;
    for (int32_t i = first; i < end; ++i) {
        store.GetSample(i, sample);
        controller.DecodeSample(sample);
        const float v = controller.ParamValue(param, unitCode);
        if (!std::isnan(v))
            values.push_back(v);
    }
    return values;
}

THistogram ComputeHistogram(std::span<const float> values, double binWidth, bool discardFirst)
{
    THistogram h;
    h.BinWidth = binWidth;
    h.Total = static_cast<int32_t>(values.size());
    h.Positive = FirstGreatestIsPositive(values);
    const int32_t bands = static_cast<int32_t>(RoundHalfEven(100 / binWidth));
    TBandCounts counts(bands);
    const int32_t whole = static_cast<int32_t>(binWidth);
    h.Sum = whole == binWidth && whole * bands == 100 ? CountInWholeBands(values, h.Positive, whole, counts)
                                                      : CountInBands(values, h.Positive, binWidth, counts);
    h.Counts = counts.Sums();
    if (discardFirst)
        h.Discarded = DiscardLowestBand(h.Counts, h.Total);
    h.MostPopulated = MostPopulatedBand(h.Counts);
    return h;
}

std::vector<THistoPoint> HistogramPoints(const THistogram& h, bool probability)
{
    const int32_t kept = h.Total - h.Discarded;
    std::vector<THistoPoint> points;
    points.reserve(h.Counts.size());
    for (size_t k = 0; k < h.Counts.size(); ++k) {
        const double count = h.Counts[k];
        double y = count;
        if (probability)
            y = kept > 0 ? count / kept * 100 : 0;
        points.push_back({static_cast<double>(k) * h.BinWidth + h.BinWidth / 2, y});
    }
    return points;
}

std::string AverageText(const THistogram& h)
{
    return "Average: " + (h.Total > 0 ? WholePercent(h.Sum / h.Total) : "-");
}

std::string MedianText(const THistogram& h)
{
    return "Median: " + (h.Total > 0 ? WholePercent(h.MostPopulated * h.BinWidth) : "-");
}

std::string DataCountText(const THistogram& h) { return std::to_string(h.Total - h.Discarded) + " data samples"; }

double SmootherBinWidth(double w)
{
    if (w <= 1.5)
        return w;
    return w > 6 ? 5 : w > 2.5 ? 2 : 1;
}

double CoarserBinWidth(double w)
{
    if (w >= 8)
        return w;
    return w < 1.5 ? 2 : w < 2.5 ? 5 : 10;
}

THistoSpanTexts HistogramSpanTexts(const TDataLogStore& store, int32_t first, int32_t end)
{
    // The span's end time is that of sample end; a span that reaches the log's last sample
    // takes it from there.
    const int32_t last = std::min(end, store.SampleCount() - 1);
    const int32_t lastRun = store.RunCount() - 1;
    const int32_t r1 = std::min(store.RunOfSample(first), lastRun);
    const int32_t r2 = std::min(store.RunOfSample(last), lastRun);
    const int32_t s = store.SessionOfRun(r1);
    TSessionRecord session;
    store.GetSession(s, session);

    THistoSpanTexts texts;
    texts.Session = SessionNumberText(store, s);
    if (r1 == r2) {
        texts.Run = "Run \r" + std::to_string(r1 - session.FirstRun + 1) + "/" + std::to_string(session.RunCount);
        texts.Start = FormatTimeSpan(0, store.SampleMsInRun(first) / 1000.0);
        texts.Stop = FormatTimeSpan(0, store.SampleMsInRun(last) / 1000.0);
    } else {
        texts.Run = "Runs\r" + std::to_string(r1 + 1) + " to " + std::to_string(r2 + 1);
        const uint32_t base = static_cast<uint32_t>(store.SampleMs(store.RunFirstSample(r1)));
        auto since = [&](int32_t i) {
            return static_cast<int32_t>(static_cast<uint32_t>(store.SampleMs(i)) - base) / 1000.0;
        };
        texts.Start = FormatTimeSpan(0, since(first));
        texts.Stop = FormatTimeSpan(0, since(last));
    }
    return texts;
}

}  // namespace zkt
