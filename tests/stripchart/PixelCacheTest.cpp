#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "FailingAllocation.h"
#include "PixelCache.h"

namespace zkt {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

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
    int32_t previous = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const int32_t column = ColumnOf(x[i], x[0], k);
        const bool opens = i == 0 || column != previous;
        previous = column;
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

// The cache's first ColumnCount columns and the pairs of every channel it has, read as painting
// reads them; a column count beyond the arrays is a failure rather than a read past them.
TWalkedCache Contents(const TPixelCache& Cache)
{
    TWalkedCache contents;
    const size_t count = static_cast<size_t>(std::max(Cache.ColumnCount, 0));
    if (count > Cache.ColumnX.size()) {
        ADD_FAILURE() << Cache.ColumnCount << " columns in a cache of " << Cache.ColumnX.size();
        return contents;
    }
    contents.ColumnX.assign(Cache.ColumnX.begin(), Cache.ColumnX.begin() + count);
    for (size_t ch = 0; !Cache.YPix(ch).empty(); ++ch) {
        const std::span<const TYPixPair> pix = Cache.YPix(ch);
        if (pix.size() != Cache.ColumnX.size()) {
            ADD_FAILURE() << "channel " << ch << " has " << pix.size() << " of " << Cache.ColumnX.size() << " columns";
            return contents;
        }
        contents.YPix.emplace_back(pix.begin(), pix.begin() + count);
    }
    return contents;
}

// Whether a cache's contents are those wanted; the first difference and how many columns differ
// when not.
::testing::AssertionResult SameColumns(const TWalkedCache& Got, const TWalkedCache& Want)
{
    if (Got.ColumnX.size() != Want.ColumnX.size())
        return ::testing::AssertionFailure() << Got.ColumnX.size() << " columns, not " << Want.ColumnX.size();
    if (Got.YPix.size() != Want.YPix.size())
        return ::testing::AssertionFailure() << Got.YPix.size() << " channels, not " << Want.YPix.size();
    ::testing::Message first;
    size_t differing = 0;
    for (size_t c = 0; c < Want.ColumnX.size(); ++c) {
        size_t ch = 0;  // the first channel whose rows differ
        while (ch < Want.YPix.size() && Got.YPix[ch][c].Top == Want.YPix[ch][c].Top
               && Got.YPix[ch][c].Bottom == Want.YPix[ch][c].Bottom)
            ++ch;
        if (Got.ColumnX[c] == Want.ColumnX[c] && ch == Want.YPix.size())
            continue;
        if (differing++ > 0)
            continue;
        if (Got.ColumnX[c] != Want.ColumnX[c])
            first << "column " << c << " at " << Got.ColumnX[c] << ", not " << Want.ColumnX[c];
        else
            first << "column " << c << " channel " << ch << " rows " << Got.YPix[ch][c].Top << ".."
                  << Got.YPix[ch][c].Bottom << ", not " << Want.YPix[ch][c].Top << ".." << Want.YPix[ch][c].Bottom;
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << first << " (" << differing << " of " << Want.ColumnX.size()
                                         << " columns differ)";
}

// The one-pass rebuild gives exactly the walk's columns and rows, at every scale from several
// pixels per sample to thousands of samples per pixel, over enough samples to cross many chunks
// and blocks of columns at every density: for ascending samples with pauses and repeats, and for
// samples that go back, the last one to the first column (so that the rebuild cannot size the
// cache from the last column, and the walk grows it keeping the columns it has). One cache serves
// every scale in turn, out and back, growing and being reused, as the chart's zooming does.
TEST(PixelCache, RebuildEqualsAPlainWalkAtEveryScale)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<double> ascending;
    std::vector<float> wave, spiky, odd;
    double t = 0.25;
    for (int i = 0; i < 200000; ++i) {
        t += i % 997 == 0 ? 7.3 : i % 11 == 0 ? 0.0 : 0.002 * (1 + i % 3);  // pauses, repeats, uneven steps
        ascending.push_back(t);
        wave.push_back(static_cast<float>(50 + 45 * std::sin(i * 0.013)));
        spiky.push_back(i % 1234 == 0 ? 1000.0f : static_cast<float>((i * 37) % 101) - 50.0f);  // single-sample spikes
        odd.push_back(i % 501 == 0 ? nan : i % 733 == 0 ? -inf : i % 877 == 0 ? inf : i % 13 == 0 ? -0.0f : 3.0f);
    }
    std::vector<double> backwards = ascending;
    for (size_t i = 300; i < backwards.size(); i += 2500)
        backwards[i] -= 1.5;  // goes back by many columns at most scales
    backwards.back() = backwards.front();

    std::vector<float> scales;
    for (double k = 0.0004; k < 3000; k *= 2.1)
        scales.push_back(static_cast<float>(k));
    for (const std::vector<double>* x : {&ascending, &backwards}) {
        TPixelCache cache;
        std::vector<TCacheChannel> channels = {{wave, {100, 2, 200}}, {spiky, {-60, -1.5, 150}}, {odd, {4, 30, 90}}};
        // Out and back, so that later rebuilds reuse a cache grown by earlier ones.
        std::vector<TWalkedCache> walked;
        for (float k : scales) {
            walked.push_back(WalkSamples(*x, k, channels));
            cache.Rebuild(*x, k, channels);
            ASSERT_TRUE(SameColumns(Contents(cache), walked.back()))
                << "scale " << k << (x == &backwards ? ", samples going back" : "");
        }
        for (size_t i = scales.size(); i-- > 0;) {
            cache.Rebuild(*x, scales[i], channels);
            ASSERT_TRUE(SameColumns(Contents(cache), walked[i]))
                << "scale " << scales[i] << (x == &backwards ? ", samples going back" : "");
        }
    }
}

// Where every column of a chunk of samples holds one or two, the rebuild flags each sample that
// shares its column with the next, and clears the flag of the chunk's last sample: left as an
// earlier chunk set it, a column of one sample just before the column carried into the next chunk
// (or at the record's end) takes in a row past the chunk's rows and draws a line to the channel's
// top edge that is not in the data. Evenly spaced samples at scales between one and two samples a
// column, mixed unevenly, with the first sample ahead of the rest by a fraction of a step, put
// chunk ends now inside and now outside shared columns; one cache serves every scale in turn.
TEST(PixelCache, ChunkEndsAmongColumnsOfOneAndTwoSamplesGiveTheColumnsOfAWalk)
{
    constexpr double kStep = 0.01;   // seconds between samples
    constexpr int kScales = 60;      // from 0.5 up to 1 pixel a sample
    std::vector<float> wave(17000);  // two chunks of 8192 and part of a third
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(50 + 45 * std::sin(static_cast<double>(i) * 0.013));
    const std::vector<TCacheChannel> channels = {{wave, {100, 2, 200}}};
    TPixelCache cache;
    for (const double lead : {0.0, 0.25}) {  // in steps
        std::vector<double> x(wave.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i == 0 ? -lead * kStep : static_cast<double>(i) * kStep;
        for (int s = 0; s < kScales; ++s) {
            const float k = static_cast<float>((0.5 + 0.5 * s / kScales) / kStep);
            cache.Rebuild(x, k, channels);
            EXPECT_TRUE(SameColumns(Contents(cache), WalkSamples(x, k, channels)))
                << k << " pixels a second, first sample " << lead << " steps ahead";
        }
    }
}

// Regression: a rebuild whose allocation failed had emptied the arrays but kept the old column
// count, and the next paint read from the emptied arrays. Whichever allocation fails (sizing the
// cache before the walk, its scratch, a growth that keeps no column, growths that keep them), in a
// fresh cache and in one with columns of fewer channels, the cache is left empty or as it was,
// and the next rebuild is whole.
TEST(PixelCache, AFailedAllocationLeavesTheCacheEmptyOrAsItWas)
{
    // A column per sample, and the last sample back at the first column: the rebuild cannot size
    // the cache from the last column, so the walk grows it, four chunks of samples in turn.
    std::vector<double> x(30000);
    std::vector<float> v(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = 0.01 * static_cast<double>(i);
        v[i] = static_cast<float>(i % 50);
    }
    x.back() = x.front();
    const std::vector<TCacheChannel> channels = {{v, {50, 1, 60}}, {v, {0, -1, 60}}, {v, {25, 2, 60}}};
    constexpr float kFine = 150;  // 1.5 pixels per sample
    constexpr float kCoarse = 0.5f;
    const TWalkedCache want = WalkSamples(x, kFine, channels);

    size_t withColumns = 0;  // failures in a cache that held columns already
    for (const bool built : {false, true}) {
        size_t failures = 0;
        for (size_t k = 0;; ++k) {
            TPixelCache cache;
            if (built)
                cache.Rebuild(x, kCoarse, std::span(channels).first(2));
            const TWalkedCache before = Contents(cache);
            bool failed = false;
            {
                const TAllocationFailure failure(k);
                try {
                    cache.Rebuild(x, kFine, channels);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
                ASSERT_EQ(failed, failure.Failed()) << "allocation " << k;
            }
            if (!failed)
                break;
            ++failures;
            const TWalkedCache after = Contents(cache);
            withColumns += before.ColumnX.empty() ? 0 : 1;
            EXPECT_TRUE(after.ColumnX.empty() || SameColumns(after, before))
                << "allocation " << k << ", built " << built;
            cache.Rebuild(x, kFine, channels);
            EXPECT_TRUE(SameColumns(Contents(cache), want)) << "allocation " << k << ", built " << built;
        }
        // At least the growth of each of the four chunks can fail.
        EXPECT_GE(failures, 4u) << "built " << built;
    }
    EXPECT_GT(withColumns, 0u);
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

}  // namespace
}  // namespace zkt
