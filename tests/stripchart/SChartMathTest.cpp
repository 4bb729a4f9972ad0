#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <gtest/gtest.h>

#include "SChartMath.h"
#include "SysUtils.h"

namespace zkt {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(HorizontalScale, XScaleGivesGridStepAndLabelLevel)
{
    struct {
        double XScale, GridStep;
        int32_t Level;
    } const cases[] = {{1, 100, 0},      {0.03, 5, 1},       {0.25, 50, 0},      {3, 600, -1},
                       {15, 3000, -1},   {400, 72000, -2},   {0.001, 0.1, 1},
                       // Finer grids carry the decimals their step needs.
                       {0.0002, 0.02, 2}, {0.00001, 0.002, 3}};
    for (const auto& c : cases) {
        const auto p = PixelsPerUnitFor(c.XScale, 0);
        ASSERT_TRUE(p);
        const TTimeGrid grid = TimeGridFor(*p);
        EXPECT_DOUBLE_EQ(grid.GridStep, c.GridStep) << c.XScale;
        EXPECT_EQ(grid.TimeLabelLevel, c.Level) << c.XScale;
    }
}

TEST(HorizontalScale, TinyNonFiniteAndOverlongScales)
{
    EXPECT_EQ(PixelsPerUnitFor(0, 0), 1.0);
    EXPECT_EQ(PixelsPerUnitFor(-4, 0), 1.0);
    EXPECT_EQ(PixelsPerUnitFor(0.000009, 0), 1.0);
    EXPECT_FALSE(PixelsPerUnitFor(kInf, 0));
    EXPECT_FALSE(PixelsPerUnitFor(std::nan(""), 0));
    EXPECT_TRUE(std::isfinite(TimeGridFor(*PixelsPerUnitFor(1e308, 0)).GridStep));
    // Regression: a long session at high zoom overflowed 32-bit column pixels; the scale is held
    // so that the whole record stays within the cache's range.
    const double p = *PixelsPerUnitFor(0.00001, 1e6);
    EXPECT_LE(p * 1e6, kMaxColumnPixel);
    EXPECT_EQ(ColumnOf(1e6, 0, static_cast<float>(p)), static_cast<int32_t>(std::nearbyint(float(p) * 1e6)));
    EXPECT_EQ(ColumnOf(1e12, 0, 1e6f), static_cast<int32_t>(kMaxColumnPixel));
    EXPECT_EQ(ColumnOf(std::nan(""), 0, 1.0f), -static_cast<int32_t>(kMaxColumnPixel));
}

TEST(HorizontalScale, ZoomKeepsTheAnchor)
{
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::LeftEdge, 0.7), 1429);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::RightEdge, 0.7), 2143 - 500);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::Centre, 0.7), 1786 - 250);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::LeftEdge, 1.4), 714);
}

// Rows of channel A: row = 10 - v on a channel 20 high (Max 10, 1 pixel per unit).
// Channel B is inverted: Max -10 at the top, Scale -1, so row = v + 10.
TEST(PixelCache, BuildsColumnsAndRowRanges)
{
    const std::vector<double> x = {0, 0.002, 0.004, 0.006, 0.01, 0.02, 0.011};
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> a = {0, 7, 3, 50, -100, 5, nan};
    const std::vector<float> b = {0, 7, 3, 50, -100, 5, inf};
    std::vector<TCacheChannel> channels = {{a, {10, 1, 20}}, {b, {-10, -1, 20}}};
    TPixelCache cache;
    ASSERT_EQ(cache.Rebuild(x, 100.0f, channels), 4);
    const std::span<const TYPixPair> pa = cache.YPix(0);
    const std::span<const TYPixPair> pb = cache.YPix(1);
    // Samples 0..2 share column 0, 3 and 4 column 1; X going back opens a column left of the last.
    EXPECT_EQ(std::vector<int32_t>(cache.ColumnX.begin(), cache.ColumnX.begin() + 4),
              (std::vector<int32_t>{0, 1, 2, 1}));
    struct Pair {
        int16_t Bottom, Top;
    };
    const Pair wantA[] = {{10, 3}, {19, 0}, {5, 5}, {19, 19}};  // above Max: row 0; below, NaN: bottom
    const Pair wantB[] = {{17, 10}, {19, 0}, {15, 15}, {19, 19}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(pa[c].Bottom, wantA[c].Bottom) << c;
        EXPECT_EQ(pa[c].Top, wantA[c].Top) << c;
        EXPECT_EQ(pb[c].Bottom, wantB[c].Bottom) << c;
        EXPECT_EQ(pb[c].Top, wantB[c].Top) << c;
    }
    EXPECT_EQ(cache.ColumnX.size(), 200u);
    EXPECT_EQ(pa.size(), 200u);
}

// Ascending samples are split into columns by search rather than one by one; the columns and rows
// must be those of a walk over every sample, at scales from a sample per column to a few columns.
TEST(PixelCache, AscendingSamplesGiveTheColumnsOfAWalk)
{
    std::vector<double> x;
    std::vector<float> v;
    double t = 0.5;
    for (int i = 0; i < 5000; ++i) {
        t += i % 97 == 0 ? 3.7 : i % 5 == 0 ? 0.0 : 0.013 * (i % 7);  // pauses, repeats, uneven steps
        x.push_back(t);
        v.push_back(static_cast<float>((i * 37) % 101) - 50.0f);
    }
    for (float k : {1000.0f, 10.0f, 0.37f, 0.001f}) {
        std::vector<TCacheChannel> channels = {{v, {60, 1, 120}}};
        TPixelCache cache;
        const int32_t count = cache.Rebuild(x, k, channels);
        const std::span<const TYPixPair> pix = cache.YPix(0);

        std::vector<int32_t> wantX = {0};
        std::vector<std::pair<float, float>> range = {{v[0], v[0]}};
        for (size_t i = 1; i < x.size(); ++i) {
            const int32_t column = ColumnOf(x[i], x[0], k);
            if (column != wantX.back()) {
                wantX.push_back(column);
                range.emplace_back(v[i], v[i]);
            }
            range.back() = {std::min(range.back().first, v[i]), std::max(range.back().second, v[i])};
        }
        ASSERT_EQ(count, static_cast<int32_t>(wantX.size())) << k;
        for (int32_t c = 0; c < count; ++c) {
            ASSERT_EQ(cache.ColumnX[c], wantX[c]) << k << " " << c;
            EXPECT_EQ(pix[c].Bottom, channels[0].Map.Row(range[c].first)) << k << " " << c;
            EXPECT_EQ(pix[c].Top, channels[0].Map.Row(range[c].second)) << k << " " << c;
        }
    }
}

// The cache as the chart's design defines it, by a plain walk over every sample: a sample whose
// column differs from the current one opens a column, whose rows reach from the smallest to the
// largest row of its samples.
struct TWalkedCache {
    std::vector<int32_t> ColumnX;
    std::vector<std::vector<TYPixPair>> YPix;  // per channel
};

TWalkedCache WalkSamples(const std::vector<double>& x, float k, const std::vector<TCacheChannel>& channels)
{
    TWalkedCache walked;
    walked.YPix.resize(channels.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const int32_t column = ColumnOf(x[i], x[0], k);
        const bool opens = i == 0 || column != ColumnOf(x[i - 1], x[0], k);
        if (opens)
            walked.ColumnX.push_back(column);
        for (size_t c = 0; c < channels.size(); ++c) {
            const int16_t row = channels[c].Map.Row(channels[c].Values[i]);
            if (opens) {
                walked.YPix[c].push_back({row, row});
                continue;
            }
            TYPixPair& pair = walked.YPix[c].back();
            pair.Top = std::min(pair.Top, row);
            pair.Bottom = std::max(pair.Bottom, row);
        }
    }
    return walked;
}

// The one-pass rebuild gives exactly the walk's columns and rows, at every scale from several
// pixels per sample to thousands of samples per pixel, for ascending samples with pauses and
// repeats and for samples that go back; one cache serves every scale in turn, growing and being
// reused, as the chart's zooming does.
TEST(PixelCache, RebuildEqualsAPlainWalkAtEveryScale)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<double> ascending;
    std::vector<float> wave, spiky, odd;
    double t = 0.25;
    for (int i = 0; i < 20000; ++i) {
        t += i % 997 == 0 ? 7.3 : i % 11 == 0 ? 0.0 : 0.002 * (1 + i % 3);  // pauses, repeats, uneven steps
        ascending.push_back(t);
        wave.push_back(static_cast<float>(50 + 45 * std::sin(i * 0.013)));
        spiky.push_back(i % 1234 == 0 ? 1000.0f : static_cast<float>((i * 37) % 101) - 50.0f);  // single-sample spikes
        odd.push_back(i % 501 == 0 ? nan : i % 733 == 0 ? -inf : i % 877 == 0 ? inf : i % 13 == 0 ? -0.0f : 3.0f);
    }
    std::vector<double> backwards = ascending;
    for (size_t i = 300; i < backwards.size(); i += 2500)
        backwards[i] -= 1.5;  // goes back by many columns at most scales

    std::vector<float> scales;
    for (double k = 0.0004; k < 3000; k *= 1.37)
        scales.push_back(static_cast<float>(k));
    for (const std::vector<double>* x : {&ascending, &backwards}) {
        TPixelCache cache;
        std::vector<TCacheChannel> channels = {{wave, {100, 2, 200}}, {spiky, {-60, -1.5, 150}}, {odd, {4, 30, 90}}};
        // Out and back, so that later rebuilds reuse a cache grown by earlier ones.
        std::vector<float> order = scales;
        order.insert(order.end(), scales.rbegin(), scales.rend());
        for (float k : order) {
            const TWalkedCache walked = WalkSamples(*x, k, channels);
            const int32_t count = cache.Rebuild(*x, k, channels);
            ASSERT_EQ(count, static_cast<int32_t>(walked.ColumnX.size())) << "scale " << k;
            for (int32_t c = 0; c < count; ++c) {
                ASSERT_EQ(cache.ColumnX[c], walked.ColumnX[c]) << "scale " << k << " column " << c;
                for (size_t ch = 0; ch < channels.size(); ++ch) {
                    const std::span<const TYPixPair> pix = cache.YPix(ch);
                    ASSERT_EQ(pix[c].Top, walked.YPix[ch][c].Top) << "scale " << k << " column " << c << " channel " << ch;
                    ASSERT_EQ(pix[c].Bottom, walked.YPix[ch][c].Bottom)
                        << "scale " << k << " column " << c << " channel " << ch;
                }
            }
        }
    }
}

TEST(PixelCache, RowOfValuesAtTheEdges)
{
    const TRowMap map{100, 2, 200};  // 0..100 on 200 pixels
    EXPECT_EQ(map.Row(100), 0);
    EXPECT_EQ(map.Row(0), 199);  // the minimum falls on the bottom row
    EXPECT_EQ(map.Row(-5), 199);
    EXPECT_EQ(map.Row(1000), 0);
    EXPECT_EQ(map.Row(50.75), 98);  // 98.5 rounds to even
    EXPECT_EQ(map.Row(-kInf), 199);
    EXPECT_EQ((TRowMap{1, 0, 0}.Row(5)), 0);  // a channel without height
}

TEST(PixelCache, GrowsByAQuarterOrTwoHundredAndNeverShrinks)
{
    std::vector<double> x(250);
    std::vector<float> v(250, 1.0f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    std::vector<TCacheChannel> channels = {{v, {1, 1, 10}}};
    TPixelCache cache;
    EXPECT_EQ(cache.Rebuild(x, 1.0f, channels), 250);
    EXPECT_EQ(cache.ColumnX.size(), 400u);  // 200, then 200 + 200
    EXPECT_EQ(cache.YPix(0).size(), 400u);
    EXPECT_EQ(cache.Rebuild(x, 0.01f, channels), 3);
    EXPECT_EQ(cache.ColumnX.size(), 400u);
    // A channel joins at full length with the next rebuild; none the rebuild did not have.
    EXPECT_TRUE(cache.YPix(1).empty());
    channels.push_back({v, {1, 1, 10}});
    EXPECT_EQ(cache.Rebuild(x, 0.01f, channels), 3);
    EXPECT_EQ(cache.YPix(1).size(), 400u);
    EXPECT_EQ(cache.Rebuild({}, 1.0f, channels), 0);
}

TEST(ScrollBar, NumbersTable)
{
    struct {
        int32_t LastX, PlotWidth, Unit, Max, Page, SliderMax, SliderPage;
    } const cases[] = {
        {1000, 500, 1, 1100, 500, 601, 500},
        {100000, 900, 4, 25045, 225, 24821, 225},
        {300, 500, 1, 300, 299, 2, 299},
        {0, 500, 1, 0, -1, 0, 0},
        {-5000, 500, 1, -5000, 500, 0, 500},
    };
    for (const auto& c : cases) {
        const TScrollBarNumbers n = ScrollBarNumbersFor(c.LastX, c.PlotWidth);
        EXPECT_EQ(n.Unit, c.Unit) << c.LastX;
        EXPECT_EQ(n.Max, c.Max) << c.LastX;
        EXPECT_EQ(n.Page, c.Page) << c.LastX;
        EXPECT_EQ(n.SliderMax(), c.SliderMax) << c.LastX;
        EXPECT_EQ(n.SliderPage(), c.SliderPage) << c.LastX;
    }
}

TEST(ScrollBar, ActionTargets)
{
    EXPECT_EQ(HScrollTarget(THScrollCode::LineLeft, 100, 800, 0, 1), 59);
    EXPECT_EQ(HScrollTarget(THScrollCode::LineRight, 100, 800, 0, 1), 141);
    EXPECT_EQ(HScrollTarget(THScrollCode::PageLeft, 100, 800, 0, 1), -660);
    EXPECT_EQ(HScrollTarget(THScrollCode::PageRight, 100, 800, 0, 1), 860);
    EXPECT_EQ(HScrollTarget(THScrollCode::ThumbTrack, 100, 800, 1000, 4), 4000);
    EXPECT_FALSE(HScrollTarget(THScrollCode::ThumbPosition, 100, 800, 1000, 4));
    EXPECT_FALSE(HScrollTarget(THScrollCode::Other, 100, 800, 1000, 4));
}

TEST(SampleLookup, PixelToIndexAndIndexAtOrAfter)
{
    std::vector<double> x(101);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.01 * static_cast<double>(i);
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, 5), 5);
    EXPECT_EQ(PixelToIndexIn(x, 100, 50, 5), 55);
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, -20), 0);
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, 5000), 100);
    EXPECT_EQ(PixelToIndexIn(std::vector<double>{3.0}, 100, 0, 5), 0);
    EXPECT_EQ(PixelToIndexIn(std::vector<double>{3.0, 3.0}, 100, 0, 5), 0);

    const std::vector<double> y = {0, 1, 2, 3};
    EXPECT_EQ(IndexAtOrAfter(y, -1), 0);
    EXPECT_EQ(IndexAtOrAfter(y, 1.5), 2);
    EXPECT_EQ(IndexAtOrAfter(y, 2), 2);
    EXPECT_EQ(IndexAtOrAfter(y, 10), 3);
    EXPECT_EQ(IndexAtOrAfter({}, 1), 0);
}

TEST(ValueAxis, AutomaticStepAndTicks)
{
    EXPECT_EQ(AutoAxisStep(100, 200, false), 20);
    EXPECT_EQ(AutoAxisStep(-100, 200, true), -20);
    EXPECT_DOUBLE_EQ(AutoAxisStep(5.001 - 5, 200, false), 0.0002);
    // 0.005 on 0.03 over 147 pixels puts ticks 24.5 pixels apart: rounded to 24, too close.
    EXPECT_EQ(AutoAxisStep(0.03, 147, false), 0.01);

    const auto up = ComputeAxisTicks(0, 100, 20, 200);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->FirstTick, 0);
    EXPECT_EQ(up->LabelDecimals, 0);
    EXPECT_EQ(up->TickPix, (std::vector<int32_t>{0, 40, 80, 120, 160, 200}));
    const auto down = ComputeAxisTicks(100, 0, -20, 200);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->FirstTick, -5);
    EXPECT_EQ(down->TickPix, (std::vector<int32_t>{0, 40, 80, 120, 160, 200}));
    EXPECT_EQ(ComputeAxisTicks(5, 5.001, 0.0002, 200)->LabelDecimals, 4);
    // Tick numbers beyond 32 bits: no ticks rather than undefined conversions.
    EXPECT_FALSE(ComputeAxisTicks(1e12, 1e12 + 0.001, 0.0002, 200));
    EXPECT_FALSE(ComputeAxisTicks(0, 1, 0, 200));
    EXPECT_FALSE(ComputeAxisTicks(0, 1, std::nan(""), 200));
    EXPECT_EQ(AutoAxisStep(std::nan(""), 200, false), 0);
    EXPECT_EQ(AutoAxisStep(kInf, 200, false), 0);
}

TEST(ValueAxis, LabelDecimalsFollowTheStep)
{
    const std::pair<double, int32_t> cases[] = {{1, 0},    {2, 0},    {5, 0},    {0.5, 1}, {0.2, 1},
                                                {0.1, 1},  {0.05, 2}, {0.02, 2}, {0.01, 2}, {50, 0}};
    for (auto [step, decimals] : cases)
        EXPECT_EQ(ComputeAxisTicks(0, 1, step, 100)->LabelDecimals, decimals) << step;
}

TEST(ValueAxis, StepSearchEndsOnLowChannels)
{
    // Regression: below about 5 pixels no step puts ticks 25 pixels apart and the search ran for
    // ever.
    for (int32_t h : {4, 3, 1, 0, -7}) {
        const double step = AutoAxisStep(100, h, false);
        EXPECT_TRUE(std::isfinite(step)) << h;
        EXPECT_GE(step, 100 * 5.5) << h;
    }
}

TEST(ValueAxis, FiniteRangeSkipsInfinitiesAndNaN)
{
    const std::vector<float> v = {std::numeric_limits<float>::infinity(), 2, std::nanf(""), 12,
                                  -std::numeric_limits<float>::infinity()};
    const auto r = FiniteRange(v, 0, 4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Lo, 2);
    EXPECT_EQ(r->Hi, 12);
    EXPECT_FALSE(FiniteRange(std::vector<float>{std::nanf("")}, 0, 0));
    EXPECT_FALSE(FiniteRange(v, 5, 4));
}

// Long ranges are scanned in lanes; the extremes, and the sign of a zero one, must be those of a
// walk from the first value that keeps the first of equal values.
TEST(ValueAxis, FiniteRangeOfLongRangesIsTheFirstOfEqualExtremes)
{
    constexpr float kFInf = std::numeric_limits<float>::infinity();
    struct {
        size_t At;
        float Value;
    } const cases[] = {{5, -0.0f}, {16, 0.0f}, {20, -0.0f}, {3, 0.0f}, {9, std::nanf("")}, {70, kFInf}, {71, -kFInf}};
    for (size_t n : {1u, 15u, 16u, 17u, 33u, 100u}) {
        for (size_t mask = 0; mask < (2u << std::size(cases)); ++mask) {
            // Positive values, or negative ones that make a zero the highest.
            const float sign = mask & 1 ? -1.0f : 1.0f;
            std::vector<float> v(n);
            for (size_t i = 0; i < n; ++i)
                v[i] = sign * static_cast<float>(1 + i % 7);
            for (size_t c = 0; c < std::size(cases); ++c) {
                if ((mask >> (c + 1) & 1) && cases[c].At < n)
                    v[cases[c].At] = cases[c].Value;
            }
            std::optional<TValueRange> walk;
            for (float f : v) {
                if (!std::isfinite(f))
                    continue;
                if (!walk)
                    walk = TValueRange{f, f};
                walk->Lo = std::min(walk->Lo, double{f});
                walk->Hi = std::max(walk->Hi, double{f});
            }
            const auto r = FiniteRange(v, 0, static_cast<int32_t>(n) - 1);
            ASSERT_EQ(r.has_value(), walk.has_value()) << n << " " << mask;
            if (!r)
                continue;
            EXPECT_EQ(r->Lo, walk->Lo) << n << " " << mask;
            EXPECT_EQ(std::signbit(r->Lo), std::signbit(walk->Lo)) << n << " " << mask;
            EXPECT_EQ(r->Hi, walk->Hi) << n << " " << mask;
            EXPECT_EQ(std::signbit(r->Hi), std::signbit(walk->Hi)) << n << " " << mask;
        }
    }
}

TEST(ValueAxis, SamplesInViewIncludeOneOnEitherSide)
{
    std::vector<double> x(100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    auto view = SamplesInView(x, 10, 100, 200);
    EXPECT_EQ(view.First, 10);
    EXPECT_EQ(view.Last, 30);
    view = SamplesInView(x, 10, 5000, 200);
    EXPECT_EQ(view.First, 99);
    EXPECT_EQ(view.Last, 99);
    view = SamplesInView(x, 10, -1000, 200);
    EXPECT_EQ(view.First, 0);
    EXPECT_EQ(view.Last, 0);
}

TEST(TimeAxis, FirstGridLineAndLabels)
{
    EXPECT_EQ(FirstGridLine(250, 10, 10), 2);
    EXPECT_EQ(FirstGridLine(0, 1, 100), 0);  // -0.5 rounds to even
    EXPECT_EQ(AxisLabel(20, 0), "20");
    EXPECT_EQ(AxisLabel(-0.3, 0), "0");
    EXPECT_EQ(AxisLabel(0.5, 1), "0.5");
    EXPECT_EQ(AxisLabel(1234.5678, 2), "1234.57");
    EXPECT_EQ(AxisLabel(12345.678, 2), "12345.70");
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(AxisLabel(1234.5678, 2), "1234,57");
    DecimalSeparator = saved;
    // A label of a huge step keeps every digit.
    EXPECT_EQ(AxisLabel(1e80, 0).size(), 81u);
}

}  // namespace
}  // namespace zkt
