#include "SChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SysUtils.h"

namespace zkt {

namespace {

// A whole record spans at most 2^29 pixels at any scale, leaving room for scroll positions past
// its ends and for the plot's width.
constexpr double kMaxRecordPixels = 536870912.0;

// Cap on the ticks of one axis: more could only come from a height no window has.
constexpr int64_t kMaxTicks = 100000;

}  // namespace

bool IsAscending(std::span<const double> X)
{
    bool ascending = true;
    for (size_t i = 1; i < X.size(); ++i)
        ascending &= X[i] >= X[i - 1];
    return ascending;
}

TRect IntersectRect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

bool RectsIntersect(const TRect& a, const TRect& b) { return !IntersectRect(a, b).IsEmpty(); }

int32_t ClampPixel(double x)
{
    if (std::isnan(x))
        return 0;
    return static_cast<int32_t>(RoundHalfEven(std::clamp(x, -kMaxColumnPixel, kMaxColumnPixel)));
}

double LimitedPixelsPerUnit(double PixelsPerUnit, double Span)
{
    Span = std::fabs(Span);
    if (std::isfinite(Span) && Span > 0 && PixelsPerUnit * Span > kMaxRecordPixels)
        return kMaxRecordPixels / Span;
    return PixelsPerUnit;
}

std::optional<double> PixelsPerUnitFor(double XScale, double Span)
{
    if (!std::isfinite(XScale))
        return std::nullopt;
    // A floor keeps the grid step (100 pixels' worth of seconds) finite for huge XScales.
    constexpr double kMinPixelsPerUnit = 1e-9;
    return LimitedPixelsPerUnit(XScale < kFinestXScale ? 1.0 : std::max(1.0 / XScale, kMinPixelsPerUnit), Span);
}

TTimeGrid TimeGridFor(double PixelsPerUnit)
{
    const double step = NiceTimeStep(100 / PixelsPerUnit / 10) * 10;
    // Below 10 s the labels carry as many decimals as the step needs to tell neighbours apart,
    // one at least.
    const int32_t level = step < 10 ? std::max(1, DecimalsOf(step)) : step < 600 ? 0 : step < 36000 ? -1 : -2;
    return {step, level};
}

int32_t ZoomScrollPos(int32_t ScrollPos, int32_t PlotWidth, TZoomAnchor Anchor, double Factor)
{
    const double p = ScrollPos;
    switch (Anchor) {
    case TZoomAnchor::LeftEdge: return ClampPixel(p / Factor);
    case TZoomAnchor::RightEdge: return ClampPixel(RoundHalfEven((p + PlotWidth) / Factor) - PlotWidth);
    case TZoomAnchor::Centre: return ClampPixel(RoundHalfEven((p + PlotWidth / 2.0) / Factor) - PlotWidth / 2);
    }
    return ScrollPos;
}

int32_t TScrollBarNumbers::SliderMax() const { return std::max(0, Max - std::max(SliderPage() - 1, 0)); }

int32_t TScrollBarNumbers::SliderPage() const { return std::max(Page, 0); }

TScrollBarNumbers ScrollBarNumbersFor(int32_t LastX, int32_t PlotWidth)
{
    TScrollBarNumbers r{};
    r.Unit = std::max(1, LastX / 32760 + 1);
    r.Max = LastX > PlotWidth ? LastX / r.Unit + (PlotWidth / 5) / r.Unit : LastX / r.Unit;
    r.Page = PlotWidth / r.Unit;
    // Compared as unsigned numbers, so that a negative maximum (no columns) leaves the page as
    // it is.
    if (static_cast<uint32_t>(r.Page) >= static_cast<uint32_t>(r.Max))
        r.Page = r.Max - 1;
    return r;
}

std::optional<int32_t> HScrollTarget(THScrollCode Code, int32_t ScrollPos, int32_t ClientWidth, int32_t TrackPos,
                                     int32_t Unit)
{
    const double pos = ScrollPos;
    const int32_t line = ClientWidth / 20 + 1;
    const int32_t page = ClientWidth - ClientWidth / 20;
    switch (Code) {
    case THScrollCode::LineLeft: return ClampPixel(pos - line);
    case THScrollCode::LineRight: return ClampPixel(pos + line);
    case THScrollCode::PageLeft: return ClampPixel(pos - page);
    case THScrollCode::PageRight: return ClampPixel(pos + page);
    case THScrollCode::ThumbTrack: return ClampPixel(static_cast<double>(static_cast<int16_t>(TrackPos)) * Unit);
    default: return std::nullopt;
    }
}

int32_t PixelToIndexIn(std::span<const double> X, double PixelsPerUnit, int32_t ScrollPos, int32_t Pixel)
{
    const size_t n = X.size();
    if (n < 2 || !(X[n - 1] != X[0]))
        return 0;
    const int32_t last = static_cast<int32_t>(n - 1);
    const double t = (static_cast<double>(Pixel) + ScrollPos) / PixelsPerUnit + X[0];
    const double estimate = static_cast<double>(n) * (t - X[0]) / (X[last] - X[0]);
    int32_t i = std::isnan(estimate) ? 0 : static_cast<int32_t>(RoundHalfEven(std::clamp(estimate, 0.0, double(last))));
    while (i > 0 && X[i] > t)
        --i;
    while (i < last && X[i] < t)
        ++i;
    return i;
}

int32_t IndexAtOrAfter(std::span<const double> X, double Value)
{
    if (X.empty())
        return 0;
    // The samples ascend, so a binary search finds what a walk from the start would.
    const auto it = std::lower_bound(X.begin(), X.end() - 1, Value);
    return static_cast<int32_t>(it - X.begin());
}

double AutoAxisStep(double Span, int32_t Height, bool Inverted)
{
    const double span = std::fabs(Span);
    if (!std::isfinite(span) || span == 0)
        return 0;
    // Ticks about 25 pixels apart; a channel too low for that ends the search at six spans.
    // In this order, so that ticks exactly 24.5 pixels apart round to 24.
    const double step = FirstOneTwoFiveStep(span, [&](double Step) {
        return RoundHalfEven(Height * Step / span) >= 25 || RoundHalfEven(Step / span) >= 6;
    });
    return Inverted ? -step : step;
}

std::optional<TAxisTicks> ComputeAxisTicks(double Min, double Max, double Step, int32_t Height)
{
    if (!std::isfinite(Step) || Step == 0)
        return std::nullopt;
    TAxisTicks t;
    const double d = RoundHalfEven(std::log10(std::fabs(Step)) - 0.2);
    t.LabelDecimals = d < 0 ? static_cast<int32_t>(-d) : 0;
    const auto first = TryRound32(Min / Step);
    const auto last = TryRound32(Max / Step);
    if (!first || !last)
        return std::nullopt;
    const int64_t count = int64_t{*last} - *first + 1;
    if (count > kMaxTicks)
        return std::nullopt;
    t.FirstTick = *first;
    for (int64_t j = 0; j < count; ++j)
        t.TickPix.push_back(ClampPixel(((t.FirstTick + j) * Step - Min) * Height / (Max - Min)));
    return t;
}

std::optional<TValueRange> FiniteRange(std::span<const float> Values, int32_t First, int32_t Last)
{
    const int64_t first = std::max(First, 0);
    const int64_t end = std::min(int64_t{Last} + 1, static_cast<int64_t>(Values.size()));
    if (first >= end)
        return std::nullopt;
    const std::span<const float> values = Values.subspan(first, end - first);
    // Without infinities the fast scan finds the extremes; a zero one is then the first zero of
    // the values, with its sign, as the walk below keeps the first of equal values.
    const TValueScan scan = ScanValues(values);
    if (std::isfinite(scan.Lo) && std::isfinite(scan.Hi)) {
        auto firstEqual = [&](float extreme) {
            return extreme == 0 ? *std::find(values.begin(), values.end(), extreme) : extreme;
        };
        return TValueRange{firstEqual(scan.Lo), firstEqual(scan.Hi)};
    }
    std::optional<TValueRange> r;
    for (const double v : values) {
        if (!std::isfinite(v))
            continue;
        if (!r)
            r = TValueRange{v, v};
        r->Lo = std::min(r->Lo, v);
        r->Hi = std::max(r->Hi, v);
    }
    return r;
}

TSampleSpan SamplesInView(std::span<const double> X, double PixelsPerUnit, int32_t ScrollPos, int32_t Width)
{
    const int32_t n = static_cast<int32_t>(X.size());
    auto p = [&](int32_t i) { return (X[i] - X[0]) * PixelsPerUnit; };
    int32_t first = 0;
    while (first < n && !(p(first) > ScrollPos))
        ++first;
    if (first > 0)
        --first;
    int32_t last = n - 1;
    const double right = static_cast<double>(ScrollPos) + Width;
    while (last >= 0 && !(p(last) < right))
        --last;
    if (last < n - 1)
        ++last;
    return {first, last};
}

int64_t FirstGridLine(int32_t ScrollPos, double PixelsPerUnit, double GridStep)
{
    return static_cast<int64_t>(RoundHalfEven(ScrollPos / (PixelsPerUnit * GridStep) - 0.5));
}

std::string AxisLabel(double Value, int32_t Decimals)
{
    if (Decimals == 0)
        return FixedText(RoundHalfEven(Value) + 0.0, 0);
    // At most 6 significant digits, then the decimals.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5e", Value);
    return FixedText(std::strtod(buf, nullptr) + 0.0, std::min(Decimals, 20));
}

}  // namespace zkt
