#include "SChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "SysUtils.h"

namespace zkt {

namespace {

// A whole record spans at most 2^29 pixels at any scale, leaving room for scroll positions past
// its ends and for the plot's width.
constexpr double kMaxRecordPixels = 536870912.0;

// Cap on the ticks of one axis: more could only come from a height no window has.
constexpr int64_t kMaxTicks = 100000;

// Lowest and highest of a run of values, and whether a NaN was among them.
struct TValueScan {
    float Lo = std::numeric_limits<float>::infinity();
    float Hi = -std::numeric_limits<float>::infinity();
    bool NaN = false;
};

// Scans Values in independent lanes, so that the compiler can take several values per
// instruction. Which of two equal values wins (0 and -0) is left open; NaN is never taken.
TValueScan ScanValues(std::span<const float> Values)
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

// Where a column ends: the first sample after it (or the sample count) and that sample's column.
struct TColumnEnd {
    size_t Sample;
    int32_t Next;
};

TColumnEnd ColumnEndByWalk(std::span<const double> X, size_t i, int32_t Column, float K)
{
    int32_t x = Column;
    for (++i; i < X.size(); ++i) {
        x = ColumnOf(X[i], X[0], K);
        if (x != Column)
            break;
    }
    return {i, x};
}

// The same for ascending X at a positive scale, where a column's samples follow each other:
// steps that double find the column's end in a few looks instead of one per sample.
TColumnEnd ColumnEnd(std::span<const double> X, size_t i, int32_t Column, float K)
{
    size_t looked = X.size();  // the sample looked at last and its column
    int32_t lookedColumn = Column;
    auto inColumn = [&](size_t j) {
        looked = j;
        lookedColumn = ColumnOf(X[j], X[0], K);
        return lookedColumn == Column;
    };
    size_t first = i + 1;  // samples before first are in the column
    size_t step = 1;
    while (first < X.size() && inColumn(first)) {
        i = first;
        first = i + step;
        step *= 2;
    }
    // Between sample i (in the column) and first (past it, or the end).
    size_t lo = i + 1;
    size_t hi = std::min(first, X.size());
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (inColumn(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < X.size() && looked != lo)
        inColumn(lo);
    return {lo, lookedColumn};
}

// Rows of a column's values: the rows of its lowest and highest value (rows are monotonic in the
// value, either way up), and the bottom row when a NaN is among them. The few values of a
// zoomed-in column are taken inline; the many of a zoomed-out one in lanes.
[[gnu::always_inline]] inline TYPixPair ColumnRows(const TRowMap& Map, const float* V, size_t Count)
{
    if (Count == 1) {
        const int16_t row = Map.Row(V[0]);
        return {row, row};
    }
    TValueScan scan;
    if (Count <= 8) {
        for (size_t j = 0; j < Count; ++j) {
            const float v = V[j];
            scan.Lo = v < scan.Lo ? v : scan.Lo;
            scan.Hi = v > scan.Hi ? v : scan.Hi;
            scan.NaN |= v != v;
        }
    } else {
        scan = ScanValues({V, Count});
    }
    int16_t top = std::numeric_limits<int16_t>::max();
    int16_t bottom = std::numeric_limits<int16_t>::min();
    auto take = [&](double value) {
        const int16_t row = Map.Row(value);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    };
    // The sign of a zero extreme does not change its row.
    if (scan.Lo <= scan.Hi) {
        take(scan.Lo);
        take(scan.Hi);
    }
    if (scan.NaN)
        take(std::numeric_limits<double>::quiet_NaN());
    return {bottom, top};
}

#if defined(__x86_64__)
// Map.Row of four values in 32-bit lanes, with 256-bit vectors: a NaN takes the bottom row before
// the clamp, and the conversion rounds halves to even as FastRound does.
[[gnu::target("avx2")]] __m128i FourRows(const TRowMap& Map, __m128 V)
{
    __m256d y = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(Map.Max), _mm256_cvtps_pd(V)), _mm256_set1_pd(Map.Scale));
    const __m256d inside = _mm256_cmp_pd(y, _mm256_set1_pd(Map.Height), _CMP_LT_OQ);
    y = _mm256_blendv_pd(_mm256_set1_pd(Map.Height - 1.0), y, inside);
    return _mm256_cvtpd_epi32(_mm256_min_pd(_mm256_max_pd(y, _mm256_setzero_pd()), _mm256_set1_pd(32767.0)));
}

// Rows of the values eight at a time; gives how many it took.
[[gnu::target("avx2")]] size_t SampleRowsWide(const TRowMap& Map, const float* V, size_t Count, int16_t* Rows)
{
    size_t i = 0;
    for (; i + 8 <= Count; i += 8) {
        const __m128i low = FourRows(Map, _mm_loadu_ps(V + i));
        const __m128i eight = _mm_packs_epi32(low, FourRows(Map, _mm_loadu_ps(V + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Rows + i), eight);
    }
    return i;
}
#endif

// Map.Row of Count values; processors with 256-bit vectors (most since 2013) take eight at a time.
void SampleRows(const TRowMap& Map, const float* V, size_t Count, int16_t* Rows)
{
    size_t i = 0;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        i = SampleRowsWide(Map, V, Count, Rows);
#endif
    for (; i < Count; ++i)
        Rows[i] = Map.Row(V[i]);
}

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
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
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
    case TZoomAnchor::LeftEdge:
        return ClampPixel(p / Factor);
    case TZoomAnchor::RightEdge:
        return ClampPixel(RoundHalfEven((p + PlotWidth) / Factor) - PlotWidth);
    case TZoomAnchor::Centre:
        return ClampPixel(RoundHalfEven((p + PlotWidth / 2.0) / Factor) - PlotWidth / 2);
    }
    return ScrollPos;
}

size_t TPixelCache::GrownCapacity(size_t Capacity, size_t Needed)
{
    while (Capacity < Needed)
        Capacity += std::max<size_t>(200, Capacity / 4);
    return Capacity;
}

void TPixelCache::Grow(size_t Needed, size_t Kept)
{
    const size_t old = ColumnX.size();
    const size_t capacity = GrownCapacity(old, Needed);
    // Nothing beyond the kept columns is filled, since the pass writes every column it uses;
    // with none kept the old blocks go first.
    if (Kept == 0) {
        ResizeDiscarding(ColumnX, capacity);
        ResizeDiscarding(FYPix, capacity * FSlots);
        return;
    }
    TIntegerDynArray columnX(capacity);
    TYPixArray pairs(capacity * FSlots);
    std::copy_n(ColumnX.data(), Kept, columnX.data());
    for (size_t s = 0; s < FSlots; ++s)
        std::copy_n(FYPix.data() + s * old, Kept, pairs.data() + s * capacity);
    ColumnX = std::move(columnX);
    FYPix = std::move(pairs);
}

// A chunk's scratch, kept from one rebuild to the next: each sample's column, row, whether the
// next sample shares its column (all bits), its pair; where each column opens, and the end.
struct TPixelCache::TScratch {
    // Samples of a chunk: some thousands, so that each channel's values are read in runs of many
    // memory pages.
    static constexpr size_t kChunk = 8192;
    int32_t ColumnOf[kChunk];
    int16_t Rows[kChunk + 1];
    int16_t WithNext[kChunk];
    TYPixPair Pairs[kChunk];
    uint16_t Opens[kChunk + 1];
    static_assert(kChunk < 65536, "a chunk's openings are counted in 16 bits");
};

TPixelCache::TPixelCache() = default;
TPixelCache::~TPixelCache() = default;

// One rebuild's walk over the samples. Where columns hold few samples, a chunk of samples goes at
// a time: every sample's column, the columns they open, then per channel every sample's row and
// each column's extremes among its samples' rows, in loops without a call or a branch per column.
// Where columns hold many samples, they go one at a time: for ascending samples at a positive
// scale a wide column's end is found by search, and its values are scanned in lanes.
class TPixelCache::TPass {
public:
    TPass(TPixelCache& Cache, std::span<const double> X, float K, std::span<const TCacheChannel> Channels,
          bool XAscending)
        : FCache(Cache), FX(X), FK(K), FChannels(Channels), FSearchable(XAscending && K > 0 && std::isfinite(K)),
          FS(*Cache.FScratch)
    {
    }

    // Walks every sample; gives the number of columns.
    size_t Run()
    {
        bool dense = true;
        while (FSample < FX.size()) {
            const size_t sample = FSample;
            const size_t column = FColumn;
            if (dense && !Chunk()) {
                dense = false;
                continue;
            }
            if (!dense)
                Block();
            dense = FSample - sample < (FColumn - column) * kWide;
        }
        return FColumn;
    }

private:
    static constexpr size_t kWide = 16;    // samples of a wide column
    static constexpr size_t kBlock = 256;  // columns taken one at a time before looking again

    int32_t ColumnAt(size_t Sample) const { return ColumnOf(FX[Sample], FX[0], FK); }

    void Reserve(size_t Columns)
    {
        if (Columns > FCache.ColumnX.size())
            FCache.Grow(Columns, FColumn);
    }

    // The columns that the chunk of samples from FSample completes; false, with nothing written,
    // when one column fills the chunk.
    bool Chunk()
    {
        const size_t m = std::min(TScratch::kChunk, FX.size() - FSample);
        for (size_t t = 0; t < m; ++t)
            FS.ColumnOf[t] = ColumnAt(FSample + t);
        // Every sample is written at the place of the next opening, which moves on when it opens.
        size_t q = 1;
        FS.Opens[0] = 0;
        for (size_t t = 1; t < m; ++t) {
            FS.Opens[q] = static_cast<uint16_t>(t);
            q += FS.ColumnOf[t] != FS.ColumnOf[t - 1];
        }
        // The last column may go on past the chunk: the next chunk starts with it.
        size_t end = m;
        if (FSample + m < FX.size()) {
            end = FS.Opens[--q];
            if (q == 0)
                return false;
        }
        FS.Opens[q] = static_cast<uint16_t>(end);

        Reserve(FColumn + q);
        bool twoAtMost = true;
        for (size_t j = 0; j < q; ++j) {
            FCache.ColumnX[FColumn + j] = FS.ColumnOf[FS.Opens[j]];
            twoAtMost &= FS.Opens[j + 1] - FS.Opens[j] <= 2;
        }
        if (twoAtMost) {
            for (size_t t = 0; t + 1 < end; ++t)
                FS.WithNext[t] = FS.ColumnOf[t + 1] == FS.ColumnOf[t] ? -1 : 0;
            FS.WithNext[end - 1] = 0;
        }
        for (size_t s = 0; s < FChannels.size(); ++s) {
            const TCacheChannel& ch = FChannels[s];
            SampleRows(ch.Map, ch.Values.data() + FSample, end, FS.Rows);
            FS.Rows[end] = 0;
            TYPixPair* out = FCache.Slot(s) + FColumn;
            if (twoAtMost) {
                // Each sample with the next one when that shares its column; a column's pair is its
                // first sample's.
                for (size_t t = 0; t < end; ++t) {
                    const int16_t row = FS.Rows[t];
                    const int16_t with = FS.WithNext[t];
                    const int16_t other = static_cast<int16_t>((FS.Rows[t + 1] & with) | (row & ~with));
                    FS.Pairs[t] = {std::max(row, other), std::min(row, other)};
                }
                for (size_t j = 0; j < q; ++j)
                    out[j] = FS.Pairs[FS.Opens[j]];
                continue;
            }
            for (size_t j = 0; j < q; ++j) {
                int16_t top = FS.Rows[FS.Opens[j]];
                int16_t bottom = top;
                for (size_t t = FS.Opens[j] + 1u; t < FS.Opens[j + 1]; ++t) {
                    top = std::min(top, FS.Rows[t]);
                    bottom = std::max(bottom, FS.Rows[t]);
                }
                out[j] = {bottom, top};
            }
        }
        FColumn += q;
        FSample += end;
        return true;
    }

    // Up to kBlock columns from FSample, one at a time: first each column's samples, then each
    // channel's rows of those columns in one loop.
    void Block()
    {
        size_t i = FSample;
        int32_t cx = ColumnAt(i);
        size_t k = 0;
        for (; k < kBlock && i < FX.size(); ++k) {
            Reserve(FColumn + k + 1);
            const TColumnEnd end = FSearchable && FPreviousWidth >= kWide ? ColumnEnd(FX, i, cx, FK)
                                                                          : ColumnEndByWalk(FX, i, cx, FK);
            FStart[k] = i;
            FCache.ColumnX[FColumn + k] = cx;
            FPreviousWidth = end.Sample - i;
            i = end.Sample;
            cx = end.Next;
        }
        FStart[k] = i;
        for (size_t s = 0; s < FChannels.size(); ++s) {
            const TRowMap map = FChannels[s].Map;
            const float* v = FChannels[s].Values.data();
            TYPixPair* out = FCache.Slot(s) + FColumn;
            for (size_t j = 0; j < k; ++j)
                out[j] = ColumnRows(map, v + FStart[j], FStart[j + 1] - FStart[j]);
        }
        FColumn += k;
        FSample = i;
    }

    TPixelCache& FCache;
    std::span<const double> FX;
    float FK;
    std::span<const TCacheChannel> FChannels;
    bool FSearchable;  // a column's end may be searched for
    size_t FSample = 0;         // the first sample not yet in a column
    size_t FColumn = 0;         // the columns written
    size_t FPreviousWidth = 1;  // samples of the last column taken alone
    TScratch& FS;
    size_t FStart[kBlock + 1];  // a block's first sample of each column, and the end
};

int32_t TPixelCache::Rebuild(std::span<const double> X, float K, std::span<const TCacheChannel> Channels,
                             bool XAscending)
{
    const size_t n = X.size();
    FSlots = Channels.size();
    // Room for the columns ascending samples can open, so that the pass rarely grows the cache.
    if (n) {
        const int32_t last = ColumnOf(X[n - 1], X[0], K);
        const size_t estimate = last >= 0 ? std::min<size_t>(n, static_cast<size_t>(last) + 1) : n;
        if (estimate > ColumnX.size())
            Grow(estimate, 0);
    }
    if (FYPix.size() < ColumnX.size() * FSlots)
        ResizeDiscarding(FYPix, ColumnX.size() * FSlots);
    if (!FScratch)
        FScratch = std::make_unique<TScratch>();
    TPass pass(*this, X, K, Channels, XAscending);
    ColumnCount = static_cast<int32_t>(pass.Run());
    return ColumnCount;
}

int32_t TScrollBarNumbers::SliderMax() const
{
    return std::max(0, Max - std::max(SliderPage() - 1, 0));
}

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

std::optional<int32_t> HScrollTarget(THScrollCode Code, int32_t ScrollPos, int32_t ClientWidth,
                                     int32_t TrackPos, int32_t Unit)
{
    const double pos = ScrollPos;
    const int32_t line = ClientWidth / 20 + 1;
    const int32_t page = ClientWidth - ClientWidth / 20;
    switch (Code) {
    case THScrollCode::LineLeft:
        return ClampPixel(pos - line);
    case THScrollCode::LineRight:
        return ClampPixel(pos + line);
    case THScrollCode::PageLeft:
        return ClampPixel(pos - page);
    case THScrollCode::PageRight:
        return ClampPixel(pos + page);
    case THScrollCode::ThumbTrack:
        return ClampPixel(static_cast<double>(static_cast<int16_t>(TrackPos)) * Unit);
    default:
        return std::nullopt;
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
