#pragma once
// The strip chart's arithmetic, kept apart from the widget: horizontal scale and zoom, the scroll
// bar's numbers, value-axis steps and ticks, sample look-ups. The pixel-column cache is PixelCache.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "SChartUtils.h"

namespace zkt {

// A rectangle as the chart computes with it: Right and Bottom lie just outside.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};
TRect IntersectRect(const TRect& a, const TRect& b);
bool RectsIntersect(const TRect& a, const TRect& b);

// Round to nearest, halves to even, for |x| below 2^51: adding and taking away 1.5 * 2^52 leaves
// the rounding to the FPU's default mode. Much faster than nearbyint in the cache loops.
inline double FastRound(double x)
{
    constexpr double kMagic = 6755399441055744.0;
    return (x + kMagic) - kMagic;
}

// Column pixels stay within +-2^30, so sums with positions and widths never leave 32 bits.
constexpr double kMaxColumnPixel = 1073741824.0;

// Nearest 32-bit position of a pixel value; NaN gives 0, values past the limit are held there.
int32_t ClampPixel(double x);

// The scale held where a record of Span seconds would reach past the pixels the cache can count.
double LimitedPixelsPerUnit(double PixelsPerUnit, double Span);

// The finest horizontal scale in seconds per pixel; a smaller XScale stands for 1 pixel per
// second, so zooming in stops here.
constexpr double kFinestXScale = 0.00001;

// Pixels per second for an XScale (seconds per pixel): below kFinestXScale gives 1. Non-finite
// values give nothing. The scale is held where the record of Span seconds would reach past
// kMaxColumnPixel.
std::optional<double> PixelsPerUnitFor(double XScale, double Span);

// Grid distance (seconds) and FormatTimeSpan level of the time labels for a scale.
struct TTimeGrid {
    double GridStep;
    int32_t TimeLabelLevel;
};
TTimeGrid TimeGridFor(double PixelsPerUnit);

// Where a horizontal zoom keeps the data in place on screen.
enum class TZoomAnchor { LeftEdge, RightEdge, Centre };

// Scroll position after a zoom by Factor that keeps the data at Anchor in place; PlotWidth is
// the plot's width in pixels.
int32_t ZoomScrollPos(int32_t ScrollPos, int32_t PlotWidth, TZoomAnchor Anchor, double Factor);

// Column pixel of a sample at X seconds, with the chart's single-precision scale K.
inline int32_t ColumnOf(double X, double X0, float K)
{
    const double c = (X - X0) * static_cast<double>(K);
    if (!(c > -kMaxColumnPixel))
        return static_cast<int32_t>(-kMaxColumnPixel);
    if (c > kMaxColumnPixel)
        return static_cast<int32_t>(kMaxColumnPixel);
    return static_cast<int32_t>(FastRound(c));
}

// Lowest and highest of a run of values, and whether a NaN was among them.
struct TValueScan {
    float Lo = std::numeric_limits<float>::infinity();
    float Hi = -std::numeric_limits<float>::infinity();
    bool NaN = false;
};

// Scans Values in independent lanes, so that the compiler can take several values per
// instruction. Which of two equal values wins (0 and -0) is left open; NaN is never taken.
inline TValueScan ScanValues(std::span<const float> Values)
{
    constexpr int kLanes = 16;
    float lo[kLanes];
    float hi[kLanes];
    int32_t nan[kLanes];  // as wide as the values, which lets the lanes go in vectors
    for (int k = 0; k < kLanes; ++k) {
        lo[k] = std::numeric_limits<float>::infinity();
        hi[k] = -lo[k];
        nan[k] = 0;
    }
    auto take = [](float v, float& lo, float& hi, int32_t& nan) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        nan |= v != v ? 1 : 0;
    };
    const float* v = Values.data();
    const size_t n = Values.size();
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int k = 0; k < kLanes; ++k)
            take(v[i + k], lo[k], hi[k], nan[k]);
    }
    for (int k = 0; i < n; ++i, ++k)
        take(v[i], lo[k], hi[k], nan[k]);
    TValueScan r;
    for (int k = 0; k < kLanes; ++k) {
        r.Lo = lo[k] < r.Lo ? lo[k] : r.Lo;
        r.Hi = hi[k] > r.Hi ? hi[k] : r.Hi;
        r.NaN |= nan[k] != 0;
    }
    return r;
}

// Whether every X is at least the one before (false with a NaN among them).
bool IsAscending(std::span<const double> X);

// Numbers of the horizontal scroll bar: pixels per scroll unit, the range's maximum and the page
// (the range reaches a fifth of the plot past the last column; the page stays below the range).
struct TScrollBarNumbers {
    int32_t Unit;
    int32_t Max;
    int32_t Page;
    // The same as a slider's largest position and page step.
    int32_t SliderMax() const;
    int32_t SliderPage() const;
};
TScrollBarNumbers ScrollBarNumbersFor(int32_t LastX, int32_t PlotWidth);

enum class THScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, Other };
// New scroll position for a scroll-bar action, or nothing; ClientWidth is the chart's width.
std::optional<int32_t> HScrollTarget(THScrollCode Code, int32_t ScrollPos, int32_t ClientWidth, int32_t TrackPos,
                                     int32_t Unit);

// Index of the first sample at or right of plot pixel Pixel, or the last sample; X has at least
// two values and an X span.
int32_t PixelToIndexIn(std::span<const double> X, double PixelsPerUnit, int32_t ScrollPos, int32_t Pixel);

// Index of the first sample whose X is not below Value, or the last sample (0 without samples).
int32_t IndexAtOrAfter(std::span<const double> X, double Value);

// The automatic axis step for a span on a channel of Height pixels: the first m * 10^k (m one of
// 1, 2, 5) that puts ticks about 25 pixels apart, negative when Inverted. Below about 5 pixels no
// step fits, and the search ends with the first one six spans wide. 0 (no ticks) for a span that
// is 0 or not finite.
double AutoAxisStep(double Span, int32_t Height, bool Inverted);

struct TAxisTicks {
    int32_t LabelDecimals = 0;
    int32_t FirstTick = 0;
    std::vector<int32_t> TickPix;  // offsets above the bottom edge, may lie outside 0..Height
};
// Ticks of a range; Step has the sign of Max - Min. Nothing for a step of 0 or not finite, or when
// the ticks' numbers do not fit 32 bits.
std::optional<TAxisTicks> ComputeAxisTicks(double Min, double Max, double Step, int32_t Height);

// Smallest and largest finite value among Values[First..Last]; nothing when none is finite.
struct TValueRange {
    double Lo, Hi;
};
std::optional<TValueRange> FiniteRange(std::span<const float> Values, int32_t First, int32_t Last);

// Samples that AutoScale looks at when it scales from the view: those in the plot's columns
// and one on either side. Last < First when there is none.
struct TSampleSpan {
    int32_t First, Last;
};
TSampleSpan SamplesInView(std::span<const double> X, double PixelsPerUnit, int32_t ScrollPos, int32_t Width);

// First grid line (multiple of GridStep) of the view: Round(ScrollPos / (p * GridStep) - 0.5).
int64_t FirstGridLine(int32_t ScrollPos, double PixelsPerUnit, double GridStep);

// Text of an axis label: whole numbers without decimals, else fixed with Decimals decimals and
// at most 6 significant digits.
std::string AxisLabel(double Value, int32_t Decimals);

}  // namespace zkt
