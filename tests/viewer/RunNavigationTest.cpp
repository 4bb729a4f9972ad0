/*
 * Checks the helpers that step between runs and sessions and label them. It uses a store of five
 * stretches at 100 ms per tick, which occupy samples 0-149, 150-299, 300-449, 450-599 and 600-619.
 * The first three stretches are runs of session 0, the fourth is session 1's only run, and the
 * last is too short to be a run. In the expected codes, non-negative values are run indices and -1
 * and -2 stand for sessions 0 and 1. Session 2 exists but has no runs, so the steps and counts
 * skip it.
 */
#include "RunNavigation.h"

#include <gtest/gtest.h>

#include "SChartUtils.h"

namespace zkt {
namespace {

// At 100 ms per tick: session 0 holds runs 0..2 (150 samples each, 2 s apart), session 1 run 3;
// after a long pause a stretch too short for a run leaves session 2 empty.
class RunNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLogArray samples;
        auto add = [&](uint32_t first, uint32_t count) {
            for (uint32_t k = 0; k < count; ++k) {
                TLogSample s{};
                s.Tick = first + k;
                samples.push_back(s);
            }
        };
        add(0, 150);
        add(170, 150);
        add(340, 150);
        add(2000000, 150);
        add(4000000, 20);
        Store.SamplePeriod = 100;
        Store.SetSamples(std::move(samples));
        ASSERT_EQ(Store.RunCount(), 4);
        ASSERT_EQ(Store.SessionCount(), 3);
        ASSERT_EQ(Store.Sessions()[2].RunCount, 0);
    }
    TDataLogStore Store;
};

TEST_F(RunNavigationTest, SessionStepsSkipASessionWithoutRuns)
{
    // With the flag set, the step from session 0 lands on session 1's code (-2). Without it, it
    // lands on that session's first run (3). Nothing follows session 1 because session 2 is empty.
    EXPECT_EQ(NextSessionCode(Store, 0, true), -2);
    EXPECT_EQ(NextSessionCode(Store, 150, false), 3);
    EXPECT_EQ(NextSessionCode(Store, 450, true), std::nullopt);
    EXPECT_EQ(PreviousSessionCode(Store, 450, true), -1);
    EXPECT_EQ(PreviousSessionCode(Store, 450, false), 0);
    EXPECT_EQ(PreviousSessionCode(Store, 0, false), std::nullopt);
    EXPECT_EQ(ShownSessionCount(Store), 2);
    EXPECT_EQ(SessionNumberText(Store, 0), "Session\r1/2");
}

TEST_F(RunNavigationTest, SessionViewRunSteps)
{
    // From run 0: the cursor visits run 1's last sample, then its first.
    EXPECT_EQ(NextRunCursorSteps(Store, 0, 10), (std::vector<int32_t>{299, 150}));
    EXPECT_TRUE(NextRunCursorSteps(Store, 0, 400).empty());  // the session's last run

    struct TCase {
        int32_t Cursor;
        std::optional<int32_t> Target;
    };
    // Cursor 200 in run 1 goes to run 1's first sample (150). Cursor 150, already there, goes to
    // run 0's first sample. A cursor in run 0 has no target.
    const TCase previous[] = {{200, 150}, {150, 0}, {10, std::nullopt}, {0, std::nullopt}};
    for (const TCase& c : previous)
        EXPECT_EQ(PreviousRunCursor(Store, 0, c.Cursor), c.Target) << c.Cursor;
}

TEST_F(RunNavigationTest, AllRunsFollowsTheCursorsRun)
{
    // The expected codes stand for session 0, run 2 and session 1, in that order.
    EXPECT_EQ(AllRunsCode(Store, 150, 20, true), -1);
    EXPECT_EQ(AllRunsCode(Store, 0, 320, false), 2);
    EXPECT_EQ(AllRunsCode(Store, 450, 0, true), -2);
}

TEST(ArrowKeys, StepOneOrTenAndStopAtTheEnds)
{
    struct TCase {
        int32_t Index;
        bool Left, Ctrl;
        std::optional<int32_t> Target;
    };
    // With 100 items, Ctrl steps by ten: 89 goes to 99, the last index. From 91 the step would
    // reach 101, which gives no target rather than being clamped.
    const TCase cases[] = {{5, true, false, 4},
                           {5, false, false, 6},
                           {0, true, false, std::nullopt},
                           {89, false, true, 99},
                           {91, false, true, std::nullopt},
                           {10, true, true, 0},
                           {99, false, false, std::nullopt}};
    for (const TCase& c : cases)
        EXPECT_EQ(ArrowKeyTarget(c.Index, 100, c.Left, c.Ctrl), c.Target) << c.Index;
}

TEST_F(RunNavigationTest, RunLabels)
{
    // Run 1 is the second of session 0's three runs, and run 3 is the only run of session 1. A
    // carriage return separates the label's two lines.
    EXPECT_EQ(RunNumberText(Store, 1), "Run\r2/3");
    EXPECT_EQ(RunNumberText(Store, 3), "Run\r1/1");
    EXPECT_EQ(RunOffsetText(Store, 0), "+ " + FormatTimeSpan(0, 0));
    // Run 2 starts at tick 340, which is 34 s after the session's first tick at 100 ms per tick.
    EXPECT_EQ(RunOffsetText(Store, 2), "+ " + FormatTimeSpan(0, 34));
    // Ticks 0 to 149 span 149 periods of 0.1 s, giving 14.9 s.
    EXPECT_EQ(RunLengthText(Store, 0), "  Run length\r   " + FormatTimeSpan(0, 14.9));
}

}  // namespace
}  // namespace zkt
