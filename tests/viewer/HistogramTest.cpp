#include "Histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "FormsLog.h"

namespace zkt {
namespace {

struct TBandCase {
    const char* name;
    std::vector<float> values;
    double width;
    bool discard;
    std::vector<std::pair<int, int>> counts;  // band, count; every other band 0
    int32_t discarded;
    int32_t mostPopulated;
    bool positive;
};

TEST(ComputeHistogram, BandsPolarityDiscardAndMostPopulatedBand)
{
    const float inf = std::numeric_limits<float>::infinity();
    const TBandCase cases[] = {
        // Halves go to the even band: 5 -> band 0, 10 -> band 2, 7.5 -> band 1.
        {"halves to even", {5, 10, 7.5f}, 5, false, {{0, 1}, {1, 1}, {2, 1}}, 0, 0, true},
        {"below 0 and 100 and above", {-3, 0, 100, 250, inf}, 5, false, {{0, 2}, {19, 3}}, 0, 19, true},
        // The first value of greatest magnitude is negative: every sign is turned.
        {"inverted signal", {-20, 3, -40, 40}, 10, false, {{0, 2}, {2, 1}, {4, 1}}, 0, 0, false},
        {"all zero stays positive", {0, 0}, 10, false, {{0, 2}}, 0, 0, true},
        {"discard the lowest occupied band", {12, 13, 55, 56, 57}, 10, true, {{5, 3}}, 2, 5, true},
        {"a band holding everything is kept", {12, 13}, 10, true, {{1, 2}}, 0, 1, true},
        // The most populated band is the first of equal maxima.
        {"first maximum", {15, 15, 75, 75, 45}, 10, false, {{1, 2}, {4, 1}, {7, 2}}, 0, 1, true},
        {"1 % bands", {0.4f, 0.6f, 99.5f}, 1, false, {{0, 2}, {99, 1}}, 0, 0, true},
    };
    for (const TBandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const THistogram h = ComputeHistogram(c.values, c.width, c.discard);
        std::vector<int32_t> expected(static_cast<size_t>(std::nearbyint(100 / c.width)), 0);
        for (auto [band, count] : c.counts)
            expected[band] = count;
        EXPECT_EQ(h.Counts, expected);
        EXPECT_EQ(h.Total, static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(h.Discarded, c.discarded);
        EXPECT_EQ(h.MostPopulated, c.mostPopulated);
        EXPECT_EQ(h.Positive, c.positive);
    }
}

// Every value lands in band Round((v - W/2) / W), halves to even, clamped to the bands: values
// on, just beside and between the band edges, below 0 and beyond 100, for each band width.
TEST(ComputeHistogram, EveryValueLandsInTheBandOfTheFormula)
{
    std::vector<float> values = {-0.0f, 0.0f, -5, 0.25f, 100, 100.5f, 99.999f, 1e30f, -1e30f};
    for (int i = 0; i <= 100; ++i) {
        const auto f = static_cast<float>(i);
        values.insert(values.end(), {f, std::nextafter(f, -1.0f), std::nextafter(f, 200.0f), f + 0.5f, f + 0.25f});
    }
    for (double w : {1.0, 2.0, 5.0, 10.0}) {
        const int bands = static_cast<int>(100 / w);
        for (float v : values) {
            // A larger positive value keeps the polarity positive; it sits in the last band.
            const THistogram h = ComputeHistogram(std::vector<float>{v, 1000}, w, false);
            std::vector<int32_t> counts = h.Counts;
            --counts.back();
            const double x = std::nearbyint((v - w / 2) / w);
            const int expected = x < 0 ? 0 : x >= bands ? bands - 1 : static_cast<int>(x);
            ASSERT_EQ(std::count(counts.begin(), counts.end(), 1), 1) << v << " in " << w << " % bands";
            EXPECT_EQ(std::find(counts.begin(), counts.end(), 1) - counts.begin(), expected)
                << v << " in " << w << " % bands";
        }
    }
}

TEST(ComputeHistogram, AverageTakesAllValuesAfterTheTurnAndSharesAddUpTo100)
{
    const std::vector<float> values = {-10, -20, -31, 4, -60, -60};
    const THistogram h = ComputeHistogram(values, 5, false);
    EXPECT_DOUBLE_EQ(h.Sum, 10 + 20 + 31 - 4 + 60 + 60);
    EXPECT_EQ(AverageText(h), "Average: 30%");  // 177 / 6 = 29.5: halves to even
    EXPECT_EQ(MedianText(h), "Median: 60%");    // 60 lies on the edge 11.5 and goes to band 12
    EXPECT_EQ(DataCountText(h), "6 data samples");

    const std::vector<THistoPoint> points = HistogramPoints(h, true);
    ASSERT_EQ(points.size(), 20u);
    EXPECT_DOUBLE_EQ(points[0].X, 2.5);
    EXPECT_DOUBLE_EQ(points[19].X, 97.5);
    const double total =
        std::accumulate(points.begin(), points.end(), 0.0, [](double s, const THistoPoint& p) { return s + p.Y; });
    EXPECT_NEAR(total, 100, 1e-9);
    EXPECT_DOUBLE_EQ(HistogramPoints(h, false)[12].Y, 2);
}

TEST(ComputeHistogram, DiscardedValuesLeaveTheSharesButStayInTheAverage)
{
    const std::vector<float> values = {1, 1, 50, 50, 50, 90};
    const THistogram h = ComputeHistogram(values, 10, true);
    EXPECT_EQ(h.Discarded, 2);
    EXPECT_EQ(DataCountText(h), "4 data samples");
    EXPECT_EQ(AverageText(h), "Average: 40%");  // 242 / 6
    EXPECT_DOUBLE_EQ(HistogramPoints(h, true)[4].Y, 75);
}

// Nothing to count: no division by zero, readable labels.
TEST(ComputeHistogram, AnEmptySpanReadsAsDashes)
{
    const THistogram h = ComputeHistogram({}, 5, true);
    EXPECT_EQ(h.Total, 0);
    EXPECT_EQ(AverageText(h), "Average: -");
    EXPECT_EQ(MedianText(h), "Median: -");
    EXPECT_EQ(DataCountText(h), "0 data samples");
    for (const THistoPoint& p : HistogramPoints(h, true))
        EXPECT_EQ(p.Y, 0);
}

TEST(BinWidth, CoarserAndSmootherStepThroughTheSeriesAndStopAtItsEnds)
{
    std::vector<double> coarser = {1};
    for (int i = 0; i < 4; ++i)
        coarser.push_back(CoarserBinWidth(coarser.back()));
    EXPECT_EQ(coarser, (std::vector<double>{1, 2, 5, 10, 10}));
    std::vector<double> smoother = {10};
    for (int i = 0; i < 4; ++i)
        smoother.push_back(SmootherBinWidth(smoother.back()));
    EXPECT_EQ(smoother, (std::vector<double>{10, 5, 2, 1, 1}));
}

class HistogramSpanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadModel7Controller(Controller);
        test::FillFormsStore(Store);
        ASSERT_EQ(Store.RunCount(), 6);
        ASSERT_EQ(Store.SessionCount(), 2);
    }
    TController Controller;
    TDataLogStore Store;
};

TEST_F(HistogramSpanTest, WithinOneRunTheRunIsCountedInItsSession)
{
    // Runs 4 to 6 of the log form the second session; this span lies in its second run.
    const int32_t first = Store.RunFirstSample(4) + 10;
    const THistoSpanTexts t = HistogramSpanTexts(Store, first, first + 50);
    EXPECT_EQ(t.Session, "Session\r2/2");
    EXPECT_EQ(t.Run, "Run \r2/3");
    EXPECT_EQ(t.Start, "0m01s");
    EXPECT_EQ(t.Stop, "0m06s");
}

TEST_F(HistogramSpanTest, OverSeveralRunsTimesCountFromTheFirstRun)
{
    const int32_t first = Store.RunFirstSample(3) + 100;
    const THistoSpanTexts t = HistogramSpanTexts(Store, first, Store.RunLastSample(5) - 9);
    EXPECT_EQ(t.Run, "Runs\r4 to 6");
    EXPECT_EQ(t.Start, "0m10s");
    EXPECT_EQ(t.Stop, "1m09s");  // 2 x 25 s + 19 s
}

// The values are read once, as numbers; the counts need nothing of the store afterwards.
TEST_F(HistogramSpanTest, ValuesAreTheControllersTravelInPercent)
{
    const int32_t first = Store.RunFirstSample(0);
    std::vector<float> values = HistogramValues(Store, Controller, epFrontTravel, euTravelPercent, first, first + 200);
    ASSERT_EQ(values.size(), 200u);
    EXPECT_NEAR(values[0], 0, 0.5);
    EXPECT_NEAR(values[100], 50, 0.5);
    Store = TDataLogStore();
    const THistogram h = ComputeHistogram(values, 10, false);
    EXPECT_EQ(h.Total, 200);
    EXPECT_EQ(AverageText(h), "Average: 50%");
}

}  // namespace
}  // namespace zkt
