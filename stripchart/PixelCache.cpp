#include "PixelCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zkt {

namespace {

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
        SizeDiscarding(capacity, FSlots);
        return;
    }
    // Both new blocks are taken before either old one goes, so that a failed allocation changes
    // nothing.
    TIntegerDynArray columnX(capacity);
    TYPixArray pairs(capacity * FSlots);
    std::copy_n(ColumnX.data(), Kept, columnX.data());
    for (size_t s = 0; s < FSlots; ++s)
        std::copy_n(FYPix.data() + s * old, Kept, pairs.data() + s * capacity);
    ColumnX = std::move(columnX);
    FYPix = std::move(pairs);
}

void TPixelCache::SizeDiscarding(size_t Capacity, size_t Slots)
{
    // No channel until both arrays have their sizes, so that a failed allocation leaves no pairs
    // to read past the end of an emptied block.
    FSlots = 0;
    ResizeDiscarding(ColumnX, Capacity);
    ResizeDiscarding(FYPix, Capacity * Slots);
    FSlots = Slots;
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
        : FCache(Cache),
          FX(X),
          FK(K),
          FChannels(Channels),
          FSearchable(XAscending && K > 0 && std::isfinite(K)),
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

    // Room for Count columns from column First; the columns before First stay, those of a block
    // not yet counted in FColumn included.
    void Reserve(size_t First, size_t Count)
    {
        if (First + Count > FCache.ColumnX.size())
            FCache.Grow(First + Count, First);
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

        Reserve(FColumn, q);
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
            Reserve(FColumn + k, 1);
            const TColumnEnd end =
                FSearchable && FPreviousWidth >= kWide ? ColumnEnd(FX, i, cx, FK) : ColumnEndByWalk(FX, i, cx, FK);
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
    bool FSearchable;           // a column's end may be searched for
    size_t FSample = 0;         // the first sample not yet in a column
    size_t FColumn = 0;         // the columns written
    size_t FPreviousWidth = 1;  // samples of the last column taken alone
    TScratch& FS;
    size_t FStart[kBlock + 1];  // a block's first sample of each column, and the end
};

int32_t TPixelCache::Rebuild(std::span<const double> X, float K, std::span<const TCacheChannel> Channels,
                             bool XAscending)
{
    // No columns until the walk is through: whichever allocation fails on the way, the cache is
    // left empty rather than counting columns in blocks it no longer holds.
    ColumnCount = 0;
    const size_t n = X.size();
    // Room for the columns ascending samples can open, so that the pass rarely grows the cache.
    size_t capacity = ColumnX.size();
    if (n) {
        const int32_t last = ColumnOf(X[n - 1], X[0], K);
        capacity = GrownCapacity(capacity, last >= 0 ? std::min<size_t>(n, static_cast<size_t>(last) + 1) : n);
    }
    SizeDiscarding(capacity, Channels.size());
    if (!FScratch)
        FScratch = std::make_unique<TScratch>();
    TPass pass(*this, X, K, Channels, XAscending);
    ColumnCount = static_cast<int32_t>(pass.Run());
    return ColumnCount;
}

}  // namespace zkt
