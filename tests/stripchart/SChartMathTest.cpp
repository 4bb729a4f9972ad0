/*
 * Checks the chart's scale, scroll, axis and label arithmetic by fixed cases, each giving inputs
 * and the exact result wanted. PixelsPerUnitFor turns a scale into pixels per unit and TimeGridFor
 * turns that into a grid, so the horizontal cases pass through both in that order. Results that
 * are std::optional are tested for having no value where the input is non-finite or out of range.
 */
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
    } const cases[] = {{1, 100, 0},
                       {0.03, 5, 1},
                       {0.25, 50, 0},
                       {3, 600, -1},
                       {15, 3000, -1},
                       {400, 72000, -2},
                       {0.001, 0.1, 1},
                       // Finer grids carry the decimals their step needs.
                       {0.0002, 0.02, 2},
                       {0.00001, 0.002, 3}};
    for (const auto& c : cases) {
        // A zero record length here, so the cap on the scale by the record's length plays no part
        // in these cases.
        const auto p = PixelsPerUnitFor(c.XScale, 0);
        ASSERT_TRUE(p);
        const TTimeGrid grid = TimeGridFor(*p);
        EXPECT_DOUBLE_EQ(grid.GridStep, c.GridStep) << c.XScale;
        EXPECT_EQ(grid.TimeLabelLevel, c.Level) << c.XScale;
    }
}

TEST(HorizontalScale, TinyNonFiniteAndOverlongScales)
{
    // Zero, negative and very small scales all give 1.0, while infinity and NaN give no value.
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
    // A column far past the range is clamped to kMaxColumnPixel, and a NaN time is clamped to its
    // negative.
    EXPECT_EQ(ColumnOf(1e12, 0, 1e6f), static_cast<int32_t>(kMaxColumnPixel));
    EXPECT_EQ(ColumnOf(std::nan(""), 0, 1.0f), -static_cast<int32_t>(kMaxColumnPixel));
}

TEST(HorizontalScale, ZoomKeepsTheAnchor)
{
    // Each result is the anchored pixel divided by the factor and rounded: 1000 / 0.7 = 1428.6
    // gives 1429; the right edge (1000 + 500) / 0.7 = 2142.9 gives 2143, less the width; the
    // centre 1250 / 0.7 = 1785.7 gives 1786, less half the width.
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::LeftEdge, 0.7), 1429);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::RightEdge, 0.7), 2143 - 500);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::Centre, 0.7), 1786 - 250);
    EXPECT_EQ(ZoomScrollPos(1000, 500, TZoomAnchor::LeftEdge, 1.4), 714);
}

TEST(ScrollBar, NumbersTable)
{
    struct {
        // In the first three cases SliderMax is Max - Page + 1, for example 25045 - 225 + 1 =
        // 24821. Where that would be below 1, as for an empty or negative record, both slider
        // numbers are held at 0 or the page.
        int32_t LastX, PlotWidth, Unit, Max, Page, SliderMax, SliderPage;
    } const cases[] = {
        {1000, 500, 1, 1100, 500, 601, 500}, {100000, 900, 4, 25045, 225, 24821, 225},
        {300, 500, 1, 300, 299, 2, 299},     {0, 500, 1, 0, -1, 0, 0},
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
    // From position 100, a line moves 41 pixels either way and a page moves 760 of the 800 pixels.
    EXPECT_EQ(HScrollTarget(THScrollCode::LineLeft, 100, 800, 0, 1), 59);
    EXPECT_EQ(HScrollTarget(THScrollCode::LineRight, 100, 800, 0, 1), 141);
    EXPECT_EQ(HScrollTarget(THScrollCode::PageLeft, 100, 800, 0, 1), -660);
    EXPECT_EQ(HScrollTarget(THScrollCode::PageRight, 100, 800, 0, 1), 860);
    // Thumb tracking scales the slider position 1000 by the unit 4. A thumb position code and any
    // other code give no target.
    EXPECT_EQ(HScrollTarget(THScrollCode::ThumbTrack, 100, 800, 1000, 4), 4000);
    EXPECT_FALSE(HScrollTarget(THScrollCode::ThumbPosition, 100, 800, 1000, 4));
    EXPECT_FALSE(HScrollTarget(THScrollCode::Other, 100, 800, 1000, 4));
}

TEST(SampleLookup, PixelToIndexAndIndexAtOrAfter)
{
    std::vector<double> x(101);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.01 * static_cast<double>(i);
    // At 100 pixels per unit with samples 0.01 apart, each pixel is one sample. Scrolling by 50
    // adds 50 to the index, and the result is clamped to 0..100.
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, 5), 5);
    EXPECT_EQ(PixelToIndexIn(x, 100, 50, 5), 55);
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, -20), 0);
    EXPECT_EQ(PixelToIndexIn(x, 100, 0, 5000), 100);
    // With a single X, or with X that never advances, the result is index 0.
    EXPECT_EQ(PixelToIndexIn(std::vector<double>{3.0}, 100, 0, 5), 0);
    EXPECT_EQ(PixelToIndexIn(std::vector<double>{3.0, 3.0}, 100, 0, 5), 0);

    const std::vector<double> y = {0, 1, 2, 3};
    // The result is the first index whose X is at least the value. A value past the end gives the
    // last index, 3, rather than the size, and an empty array gives 0.
    EXPECT_EQ(IndexAtOrAfter(y, -1), 0);
    EXPECT_EQ(IndexAtOrAfter(y, 1.5), 2);
    EXPECT_EQ(IndexAtOrAfter(y, 2), 2);
    EXPECT_EQ(IndexAtOrAfter(y, 10), 3);
    EXPECT_EQ(IndexAtOrAfter({}, 1), 0);
}

TEST(ValueAxis, AutomaticStepAndTicks)
{
    // 20 units over a range of 100 places ticks 40 pixels apart on 200 pixels. An inverted channel
    // gets the same step with its sign turned.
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
    // The top value 100 over the step -20 makes the first tick number -5.
    EXPECT_EQ(down->FirstTick, -5);
    EXPECT_EQ(down->TickPix, (std::vector<int32_t>{0, 40, 80, 120, 160, 200}));
    EXPECT_EQ(ComputeAxisTicks(5, 5.001, 0.0002, 200)->LabelDecimals, 4);
    // Tick numbers beyond 32 bits: no ticks rather than undefined conversions.
    EXPECT_FALSE(ComputeAxisTicks(1e12, 1e12 + 0.001, 0.0002, 200));
    // A zero or NaN step gives no ticks at all.
    EXPECT_FALSE(ComputeAxisTicks(0, 1, 0, 200));
    EXPECT_FALSE(ComputeAxisTicks(0, 1, std::nan(""), 200));
    EXPECT_EQ(AutoAxisStep(std::nan(""), 200, false), 0);
    EXPECT_EQ(AutoAxisStep(kInf, 200, false), 0);
}

TEST(ValueAxis, LabelDecimalsFollowTheStep)
{
    const std::pair<double, int32_t> cases[] = {{1, 0},   {2, 0},    {5, 0},    {0.5, 1},  {0.2, 1},
                                                {0.1, 1}, {0.05, 2}, {0.02, 2}, {0.01, 2}, {50, 0}};
    for (auto [step, decimals] : cases)
        EXPECT_EQ(ComputeAxisTicks(0, 1, step, 100)->LabelDecimals, decimals) << step;
}

TEST(ValueAxis, StepSearchEndsOnLowChannels)
{
    // Regression: below about 5 pixels no step puts ticks 25 pixels apart and the search ran for
    // ever.
    for (int32_t h : {4, 3, 1, 0, -7}) {
        // The step stays finite and covers the range more than five times over, so at most one
        // tick falls inside it.
        const double step = AutoAxisStep(100, h, false);
        EXPECT_TRUE(std::isfinite(step)) << h;
        EXPECT_GE(step, 100 * 5.5) << h;
    }
}

TEST(ValueAxis, FiniteRangeSkipsInfinitiesAndNaN)
{
    const std::vector<float> v = {std::numeric_limits<float>::infinity(), 2, std::nanf(""), 12,
                                  -std::numeric_limits<float>::infinity()};
    // Both bounds, 0 and 4, are inclusive. A first index past the last gives no range.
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
    // Each case writes one value at one index: zeros of either sign, NaN, or an infinity. Cases
    // whose index is at or past n leave the array as it is.
    constexpr float kFInf = std::numeric_limits<float>::infinity();
    struct {
        size_t At;
        float Value;
    } const cases[] = {{5, -0.0f}, {16, 0.0f}, {20, -0.0f}, {3, 0.0f}, {9, std::nanf("")}, {70, kFInf}, {71, -kFInf}};
    // The lengths fall either side of 16 and 32, and each is tried with every subset of the cases.
    for (size_t n : {1u, 15u, 16u, 17u, 33u, 100u}) {
        // Bit 0 of the mask picks the sign and bits 1 to 7 pick the cases, so 2 << 7 = 256 masks
        // are tried.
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
                // When two values are equal, std::min and std::max return their first argument. So
                // of 0.0 and -0.0 the walk keeps whichever zero came first.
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
    // 10 pixels per unit and a scroll of 100 start the view at X 10, and its 200 pixels end it at
    // X 30.
    auto view = SamplesInView(x, 10, 100, 200);
    EXPECT_EQ(view.First, 10);
    EXPECT_EQ(view.Last, 30);
    // A view past either end of the record narrows to the nearest sample alone.
    view = SamplesInView(x, 10, 5000, 200);
    EXPECT_EQ(view.First, 99);
    EXPECT_EQ(view.Last, 99);
    view = SamplesInView(x, 10, -1000, 200);
    EXPECT_EQ(view.First, 0);
    EXPECT_EQ(view.Last, 0);
}

TEST(TimeAxis, FirstGridLineAndLabels)
{
    // 250 pixels at 10 per unit is 25 units, which is 2.5 steps of 10. This rounds to even like
    // the case below.
    EXPECT_EQ(FirstGridLine(250, 10, 10), 2);
    EXPECT_EQ(FirstGridLine(0, 1, 100), 0);  // -0.5 rounds to even
    EXPECT_EQ(AxisLabel(20, 0), "20");
    EXPECT_EQ(AxisLabel(-0.3, 0), "0");
    EXPECT_EQ(AxisLabel(0.5, 1), "0.5");
    EXPECT_EQ(AxisLabel(1234.5678, 2), "1234.57");
    // The second decimal of 12345.678 is shown as 0, not the 8 of the value.
    EXPECT_EQ(AxisLabel(12345.678, 2), "12345.70");
    // DecimalSeparator is shared by every label, so it is put back for the tests that follow.
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(AxisLabel(1234.5678, 2), "1234,57");
    DecimalSeparator = saved;
    // A label of a huge step keeps every digit.
    EXPECT_EQ(AxisLabel(1e80, 0).size(), 81u);
}

}  // namespace
}  // namespace zkt
