#pragma once
// The strip chart's pixel-column cache: for every pixel column of the whole record at one scale,
// its X pixel and each channel's lowest and highest row, built in one pass over the samples.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "SChartMath.h"
#include "SChartUtils.h"

namespace zkt {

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

// The column cache: ColumnX and every channel's column pairs share one capacity, which grows by
// the larger of 200 and a quarter of itself and never shrinks. The channels' pairs lie in one
// block, a capacity apart: fresh memory comes in huge pages, and one block rounds up once.
class TPixelCache {
public:
    TPixelCache();
    ~TPixelCache();

    // Rebuilds the cache for X values and channels at scale K in one pass over the samples;
    // gives the number of columns. XAscending: no X lies below the one before (IsAscending).
    // When memory runs out it throws std::bad_alloc and leaves the cache without columns.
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
    // channel stay. A failed allocation leaves the cache as it was, or, with none kept, without
    // channels.
    void Grow(size_t Needed, size_t Kept);
    // Sizes the cache to Capacity columns of Slots channels, keeping none: an array too small
    // gives its block back before taking a new one.
    void SizeDiscarding(size_t Capacity, size_t Slots);
    TYPixPair* Slot(size_t Index) { return FYPix.data() + Index * ColumnX.size(); }

    TYPixArray FYPix;   // every channel's pairs, a capacity apart
    size_t FSlots = 0;  // the channels of the last rebuild
    std::unique_ptr<TScratch> FScratch;
};

}  // namespace zkt
