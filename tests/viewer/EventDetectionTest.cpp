/*
 * Tests DetectEvents, which scans speed and travel samples for front and rear lock and bottoming
 * events, and the helpers that turn events into memo lines and chart highlights. TRange builds a
 * quiet run, and each test overrides only the samples that should open, keep or end an event, then
 * checks indices, times, durations and flags.
 */
#include "EventDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ECUTypes.h"

namespace zkt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A range at ten samples per second: speeds, travels (fractions) per sample.
struct TRange {
    std::vector<double> X;
    std::vector<float> FS, RS;
    std::vector<double> FT, RT;

    // Equal wheel speeds and travels of 0.3, below the default soft limit 0.8, mean no event fires
    // unless a test changes a sample.
    explicit TRange(size_t n, float front = 20, float rear = 20)
        : X(n), FS(n, front), RS(n, rear), FT(n, 0.3), RT(n, 0.3)
    {
        for (size_t i = 0; i < n; ++i)
            X[i] = i * 0.1;
    }
    TRunEvents Detect(const TAnalysisConfig& config = {}) const { return DetectEvents(config, X, FS, RS, FT, RT); }
};

TEST(EventDetection, RatioLockOpensStrictlyAndStaysOpenInclusively)
{
    // Front 5 with rear 20 opens (12 > 5), front 12 keeps it (12 >= 12), front 12.5 closes.
    TRange r(8);
    r.FS = {20, 5, 12, 12.5f, 20, 20, 20, 20};
    const TRunEvents e = r.Detect();
    ASSERT_EQ(e.FrontLocks.size(), 1u);
    const TEventRecord& lock = e.FrontLocks[0];
    EXPECT_EQ(lock.StartSample, 1);
    EXPECT_EQ(lock.EndSample, 2);
    EXPECT_DOUBLE_EQ(lock.StartTime, r.X[1]);
    // The duration runs to the sample that closed the event: X[3]-X[1] is 0.2 s, not 0.1 s.
    EXPECT_DOUBLE_EQ(lock.Duration, r.X[3] - r.X[1]);  // up to the sample that ended it
    EXPECT_FALSE(lock.Flag);
    EXPECT_TRUE(e.RearLocks.empty());
}

TEST(EventDetection, OtherWheelAtExactlyMinSpeedTriggersNothingButKeepsALock)
{
    TRange atMin(4, 2, 10);
    // A rear speed of 10 equals the default MinSpeed, which is not enough to open a lock even with
    // the front at 2.
    EXPECT_TRUE(atMin.Detect().FrontLocks.empty());

    TRange kept(4, 2, 20);
    kept.RS = {20, 10, 10, 10};
    const TRunEvents e = kept.Detect();
    ASSERT_EQ(e.FrontLocks.size(), 1u);
    EXPECT_EQ(e.FrontLocks[0].EndSample, 3);  // still open at the end
}

TEST(EventDetection, ThirdLockWithinTenSamplesGrowsTheSecond)
{
    TRange r(60);
    // Samples 5 and 10 open short locks; the triggers at 18 to 20 fall within ten samples of the
    // second lock and extend it to 20.
    for (int i : {5, 10, 18, 19, 20})
        r.FS[i] = 2;  // locks at 5 and 10, then triggers at 18..20
    const TRunEvents e = r.Detect();
    ASSERT_EQ(e.FrontLocks.size(), 2u);
    EXPECT_EQ(e.FrontLocks[0].StartSample, 5);
    EXPECT_EQ(e.FrontLocks[1].StartSample, 10);
    EXPECT_EQ(e.FrontLocks[1].EndSample, 20);
    EXPECT_DOUBLE_EQ(e.FrontLocks[1].Duration, r.X[20] - r.X[10]);
}

TEST(EventDetection, BrakingLockIsBackDatedAndFlagged)
{
    // At sample 50 the front wheel drops from 80 to 10 km/h: 70 km/h per second over ten samples.
    TRange r(80, 80, 5);  // a slow rear wheel: no ratio trigger
    for (int i = 50; i < 80; ++i)
        r.FS[i] = 10;
    const TRunEvents e = r.Detect();
    ASSERT_FALSE(e.FrontLocks.empty());
    // The lock is dated back ten samples, from 50 to 40.
    EXPECT_EQ(e.FrontLocks[0].StartSample, 40);
    EXPECT_DOUBLE_EQ(e.FrontLocks[0].StartTime, r.X[40]);
    EXPECT_TRUE(e.FrontLocks[0].Flag);
    EXPECT_EQ(e.FrontLocks[0].EndSample, 59);  // the deceleration has left the window
    const std::vector<std::string> lines = EventMemoLines(e.FrontLocks);
    EXPECT_EQ(lines[0], "\x02\x03" + FormatTimeSpan(2, r.X[40]) + "\x03\x02");
}

TEST(EventDetection, NegativeMaxDecelNeverStartsBeforeTheRange)
{
    TAnalysisConfig config;
    // Any deceleration exceeds a negative MaxDecel, so a lock opens at the first sample and the
    // back-dating stops at 0.
    config.MaxDecel = -1;
    const TRunEvents e = TRange(5).Detect(config);
    ASSERT_EQ(e.FrontLocks.size(), 1u);
    EXPECT_EQ(e.FrontLocks[0].StartSample, 0);
    EXPECT_EQ(e.FrontLocks[0].EndSample, 4);
}

TEST(EventDetection, RepeatedSamplesGiveNoDecelerationInsteadOfADivisionByZero)
{
    TRange r(30, 40, 40);
    for (size_t i = 0; i < 30; ++i)
        r.X[i] = 1.0;  // the store repeated one sample
    r.FS[20] = 0;
    r.RS.assign(30, 5);
    EXPECT_TRUE(r.Detect().FrontLocks.empty());
}

TEST(EventDetection, BottomingOpensFlagsAndClosesWithHysteresis)
{
    TRange r(6);
    // 0.82 opens above the soft limit 0.8 and 0.93 flags above the hard limit 0.9; 0.75 keeps it
    // open and 0.69 closes it.
    r.FT = {0.5, 0.82, 0.93, 0.75, 0.69, 0.5};
    const TRunEvents e = r.Detect();
    ASSERT_EQ(e.FrontBottoms.size(), 1u);
    EXPECT_EQ(e.FrontBottoms[0].StartSample, 1);
    EXPECT_EQ(e.FrontBottoms[0].EndSample, 3);
    EXPECT_TRUE(e.FrontBottoms[0].Flag);
    EXPECT_DOUBLE_EQ(e.FrontBottoms[0].Duration, r.X[4] - r.X[1]);
    EXPECT_TRUE(e.RearBottoms.empty());
}

TEST(EventDetection, NaNFailsEveryTest)
{
    TRange r(6);
    r.RT = {0.85, kNaN, kNaN, 0.95, kNaN, 0.2};  // NaN neither closes nor flags
    r.FS = {20, std::nanf(""), 20, 20, 20, 20};
    const TRunEvents e = r.Detect();
    // The NaN at sample 4 stays inside the bottoming and the 0.2 at sample 5 closes it; the NaN
    // front speed opens no lock.
    ASSERT_EQ(e.RearBottoms.size(), 1u);
    EXPECT_EQ(e.RearBottoms[0].EndSample, 4);
    EXPECT_TRUE(e.RearBottoms[0].Flag);
    EXPECT_TRUE(e.FrontLocks.empty());

    TRange open(4, 2, 20);
    open.RS = {20, std::nanf(""), 20, 20};  // a NaN speed fails the keep test; the decel is 0
    // Front 2 against rear 20 opens at sample 0, and the NaN rear speed at sample 1 ends the lock
    // there.
    EXPECT_EQ(open.Detect().FrontLocks[0].EndSample, 0);
}

TEST(EventDetection, OpenEventsEndAtTheLastSample)
{
    TRange r(5, 2, 20);
    r.FT.assign(5, 0.95);
    const TRunEvents e = r.Detect();
    ASSERT_EQ(e.FrontLocks.size(), 1u);
    EXPECT_EQ(e.FrontLocks[0].EndSample, 4);
    // No sample closed the lock, so it lasts from time 0 to the last sample's time, 0.4 s.
    EXPECT_DOUBLE_EQ(e.FrontLocks[0].Duration, r.X[4]);
    EXPECT_EQ(e.FrontBottoms[0].EndSample, 4);
}

TEST(EventDetection, HighlightsFollowTheFlagAndTheParameter)
{
    TRunEvents events;
    events.FrontLocks = {{0, 0, 30, 40, true}, {0, 0, 10, 12, false}};
    const TChannelHighlights h = EventHighlights(events.FrontLocks);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].StartIndex, 10);  // by position
    EXPECT_EQ(h[0].PenColor, 0x00E0E0u);
    EXPECT_EQ(h[0].BrushColor, 0x004040u);
    EXPECT_EQ(h[1].PenColor, 0x0000FFu);
    EXPECT_EQ(h[1].BrushColor, 0x000050u);

    // A speed parameter maps to its lock list and a travel parameter to its bottoming list; any
    // other gives nullptr.
    EXPECT_EQ(EventsOfParam(events, epFrontSpeed), &events.FrontLocks);
    EXPECT_EQ(EventsOfParam(events, epRearTravel), &events.RearBottoms);
    EXPECT_EQ(EventsOfParam(events, epVerticalAccel), nullptr);
}

}  // namespace
}  // namespace zkt
