#pragma once
// The strip chart's arithmetic, kept apart from the widget: horizontal scale and zoom, the
// pixel-column cache, the scroll bar's numbers, value-axis steps and ticks, sample look-ups.

#include <algorithm>
#include <cstdint>
#include <memory>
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

// Maps values of one channel to pixel rows counted down from the channel's top edge.
struct TRowMap {
    double Max;      // value at the top edge
    double Scale;    // pixels per value unit
    int32_t Height;  // channel height in pixels

    int16_t Row(double v) const
    {
        double y = (Max - v) * Scale;
        if (!(y < Height))
            y = Height - 1;
        if (y < 0)
            y = 0;
        return static_cast<int16_t>(std::min(FastRound(y), 32767.0));
    }
};

// One channel's part in a cache rebuild: its values and rows.
struct TCacheChannel {
    std::span<const float> Values;  // as many as the X values
    TRowMap Map;
};

// Whether every X is at least the one before (false with a NaN among them).
bool IsAscending(std::span<const double> X);

// The column cache: ColumnX and every channel's column pairs share one capacity, which grows by
// the larger of 200 and a quarter of itself and never shrinks. The channels' pairs lie in one
// block, a capacity apart: fresh memory comes in huge pages, and one block rounds up once.
class TPixelCache {
public:
    TPixelCache();
    ~TPixelCache();

    // Rebuilds the cache for X values and channels at scale K in one pass over the samples;
    // gives the number of columns. XAscending: no X lies below the one before (IsAscending).
    int32_t Rebuild(std::span<const double> X, float K, std::span<const TCacheChannel> Channels, bool XAscending);
    int32_t Rebuild(std::span<const double> X, float K, std::span<const TCacheChannel> Channels)
    {
        return Rebuild(X, K, Channels, IsAscending(X));
    }
    // The column pairs of the last rebuild's channel Slot, as long as the capacity; none for a
    // slot that rebuild did not have.
    std::span<const TYPixPair> YPix(size_t Index) const
    {
        if (Index >= FSlots)
            return {};
        return {FYPix.data() + Index * ColumnX.size(), ColumnX.size()};
    }

    TIntegerDynArray ColumnX;  // X pixel of each column, the first sample's column being 0
    int32_t ColumnCount = 0;

private:
    class TPass;
    struct TScratch;
    static size_t GrownCapacity(size_t Capacity, size_t Needed);
    // Grows the capacity to Needed at least; the first Kept columns of ColumnX and of every
    // channel stay.
    void Grow(size_t Needed, size_t Kept);
    TYPixPair* Slot(size_t Index) { return FYPix.data() + Index * ColumnX.size(); }

    TYPixArray FYPix;   // every channel's pairs, a capacity apart
    size_t FSlots = 0;  // the channels of the last rebuild
    std::unique_ptr<TScratch> FScratch;
};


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
std::optional<int32_t> HScrollTarget(THScrollCode Code, int32_t ScrollPos, int32_t ClientWidth,
                                     int32_t TrackPos, int32_t Unit);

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
