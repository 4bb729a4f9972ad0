#include "VideoSync.h"

#include <gtest/gtest.h>

#include <vector>

namespace zkt {
namespace {

// Stands in for the media player: the arithmetic only needs its position, its file and whether it
// runs; what it is asked to do is recorded.
class TFakePlayer : public IVideoPlayer {
public:
    std::string MediaAddr() const override { return Media; }
    bool Active() const override { return Running; }
    double Position() const override { return Pos; }
    void SetPosition(double Seconds) override { Seeks.push_back(Seconds); }
    void RequestTimePos() override { ++TimeRequests; }

    std::string Media = "ride.avi";
    bool Running = true;
    double Pos = 0;
    std::vector<double> Seeks;
    int TimeRequests = 0;
};

// At 100 ms per tick: session 0 holds runs 0..2 of 15 s starting at 0, 17 and 34 s; session 1
// holds run 3.
class VideoSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLogArray samples;
        for (uint32_t first : {0u, 170u, 340u, 2000000u}) {
            for (uint32_t k = 0; k < 150; ++k) {
                TLogSample s{};
                s.Tick = first + k;
                samples.push_back(s);
            }
        }
        Doc.Store = std::make_unique<TDataLogStore>();
        Doc.Store->SamplePeriod = 100;
        Doc.Store->SetSamples(std::move(samples));
        ASSERT_EQ(Doc.Store->RunCount(), 4);
        ASSERT_EQ(Doc.Store->SessionCount(), 2);
    }

    TShownRuns Run(int32_t run) { return *ShownRunsOf(*Doc.Store, run, Doc.Store->RunFirstSample(run)); }
    TShownRuns Session0() { return *ShownRunsOf(*Doc.Store, -1, 0); }

    TViewLogModel Doc;
    TFakePlayer Player;
};

TEST_F(VideoSyncTest, ShownRunsAndTheCurrentRun)
{
    EXPECT_FALSE(ShownRunsOf(*Doc.Store, 4, 0));
    EXPECT_FALSE(ShownRunsOf(*Doc.Store, -3, 0));
    const TShownRuns single = Run(2);
    EXPECT_FALSE(single.SessionView);
    EXPECT_EQ(single.First, 2);
    EXPECT_EQ(single.Last, 2);
    const TShownRuns session = Session0();
    EXPECT_TRUE(session.SessionView);
    EXPECT_EQ(session.First, 0);
    EXPECT_EQ(session.Last, 2);

    struct TCase {
        int32_t Cursor;
        std::optional<int32_t> Run;
    } cases[] = {{0, 0}, {149, 0}, {150, 1}, {449, 2}, {450, std::nullopt}, {-1, std::nullopt}};
    for (const TCase& c : cases)
        EXPECT_EQ(CurrentVideoRun(*Doc.Store, session, 0, c.Cursor), c.Run) << c.Cursor;
    EXPECT_EQ(CurrentVideoRun(*Doc.Store, single, 300, -1), 2);
    EXPECT_DOUBLE_EQ(RunStartDistance(*Doc.Store, 2, 0), 34.0);
}

TEST_F(VideoSyncTest, AttachGivesEveryShownRunTheVideoAndKeepsItsOffset)
{
    Doc.VideoSyncs = {{1, 7, 2.5, 4.0}};  // shorter than the runs: attach extends it
    AttachVideo(Doc, Session0(), "ride.avi");
    EXPECT_EQ(Doc.RunVideos, (std::vector<std::string>{"ride.avi", "ride.avi", "ride.avi", ""}));
    ASSERT_EQ(Doc.VideoSyncs.size(), 4u);
    EXPECT_EQ(Doc.VideoSyncs[0], (TVideoSync{0, 7, 2.5, 4.0}));
    EXPECT_EQ(Doc.VideoSyncs[1], TVideoSync{});
    AttachVideo(Doc, Run(3), "other.avi");
    EXPECT_EQ(Doc.RunVideos[3], "other.avi");
    EXPECT_EQ(Doc.RunVideos[0], "ride.avi");
}

TEST_F(VideoSyncTest, SyncInSessionViewTiesEveryRunWithItsStartDistance)
{
    // The cursor 3 s into run 1 (20 s into the session) matches video second 10.
    SyncVideo(Doc, Session0(), 20.0, 10.0);
    ASSERT_EQ(Doc.VideoSyncs.size(), 4u);
    const double graphTimes[] = {20.0, 3.0, -14.0};
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(Doc.VideoSyncs[run].Synced, 1) << run;
        EXPECT_DOUBLE_EQ(Doc.VideoSyncs[run].GraphTime, graphTimes[run]) << run;
        EXPECT_DOUBLE_EQ(Doc.VideoSyncs[run].Offset, graphTimes[run] - 10.0) << run;
    }
    EXPECT_EQ(Doc.VideoSyncs[3].Synced, 0);

    // Moving the cursor into any run of the session seeks into the same video.
    Doc.RunVideos.assign(4, "ride.avi");
    TVideoFollow follow;
    EXPECT_TRUE(follow.CursorToVideo(Doc, Session0(), Player, 2, 40.0));  // 6 s into run 2
    EXPECT_TRUE(follow.CursorToVideo(Doc, Session0(), Player, 0, 20.0));
    ASSERT_EQ(Player.Seeks.size(), 2u);
    EXPECT_NEAR(Player.Seeks[0], 30.0, 1e-9);  // 20 s on in the chart, 20 s on in the video
    EXPECT_NEAR(Player.Seeks[1], 10.0, 1e-9);
}

TEST_F(VideoSyncTest, DesyncThenResyncRestoresTheOffset)
{
    SyncVideo(Doc, Run(1), 5.0, 2.0);
    EXPECT_EQ(Doc.VideoSyncs[1], (TVideoSync{1, 0, 3.0, 5.0}));
    UnSyncVideo(Doc, Run(1));
    EXPECT_EQ(Doc.VideoSyncs[1], (TVideoSync{0, 0, 3.0, 5.0}));
    EXPECT_FALSE(ResyncVideo(Doc, Session0()));  // session view: nothing
    EXPECT_EQ(Doc.VideoSyncs[1].Synced, 0);
    EXPECT_TRUE(ResyncVideo(Doc, Run(1)));
    EXPECT_EQ(Doc.VideoSyncs[1], (TVideoSync{1, 0, 3.0, 5.0}));

    TViewLogModel empty;
    empty.Store = std::make_unique<TDataLogStore>();
    EXPECT_FALSE(ResyncVideo(empty, TShownRuns{false, 0, 0}));  // no record to restore
}

TEST_F(VideoSyncTest, SyncActionsFollowTheRunsState)
{
    Doc.RunVideos = {"", "ride.avi", "ride.avi", "ride.avi"};
    Doc.VideoSyncs = {{}, {}, {1, 0, 0, 0}};  // run 3 has no record
    struct TCase {
        std::optional<int32_t> Run;
        bool FailedOpen;
        TSyncActions Expected;
    } cases[] = {
        {std::nullopt, false, {}},         // no current run
        {7, false, {}},                    // beyond the store
        {0, false, {}},                    // no video
        {1, true, {}},                     // open failed
        {1, false, {true, false, true}},   // video, not synchronised, with a record
        {3, false, {true, false, false}},  // video, not synchronised, without a record
        {2, false, {false, true, false}},  // synchronised
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SyncActionsFor(Doc, c.Run, c.FailedOpen), c.Expected) << c.Run.value_or(-1) << c.FailedOpen;
}

TEST_F(VideoSyncTest, TheAnswerToTheCursorsOwnSeekIsSwallowed)
{
    SyncVideo(Doc, Run(1), 5.0, 2.0);  // offset 3
    TVideoFollow follow;
    ASSERT_TRUE(follow.CursorToVideo(Doc, Run(1), Player, 1, 8.5));
    EXPECT_EQ(Player.Seeks, std::vector<double>{5.5});
    EXPECT_EQ(Player.TimeRequests, 1);
    EXPECT_TRUE(follow.VideoSeekPending);

    Player.Pos = 5.5;
    EXPECT_EQ(follow.VideoToCursor(Doc, Run(1), Player), std::nullopt);
    EXPECT_FALSE(follow.VideoSeekPending);
    Player.Pos = 6.0;  // playing on
    EXPECT_EQ(follow.VideoToCursor(Doc, Run(1), Player), 9.0);

    // A stopped player, or a run without synchronisation, is not asked to seek.
    Player.Running = false;
    EXPECT_FALSE(follow.CursorToVideo(Doc, Run(1), Player, 1, 8.5));
    Player.Running = true;
    EXPECT_FALSE(follow.CursorToVideo(Doc, Run(2), Player, 2, 8.5));
    EXPECT_FALSE(follow.CursorToVideo(Doc, Run(2), Player, 9, 8.5));
    EXPECT_EQ(follow.VideoToCursor(Doc, Run(2), Player), std::nullopt);
    EXPECT_EQ(Player.Seeks.size(), 1u);
    EXPECT_FALSE(follow.VideoSeekPending);
}

TEST_F(VideoSyncTest, PlaybackInSessionViewFindsTheRunWhoseWindowHoldsTheVideoTime)
{
    // One video over the session: run r starts at video second 17 r + 5.
    Doc.RunVideos = {"ride.avi", "ride.avi", "ride.avi", "ride.avi"};
    SyncVideo(Doc, Session0(), 5.0, 10.0);  // video 10 s = 5 s into run 0
    TVideoFollow follow;
    struct TCase {
        double Position;
        double X;
    } cases[] = {
        {10.0, 5.0},   // inside run 0
        {25.0, 20.0},  // 3 s into run 1: 17 + 3
        {21.5, 16.5},  // the pause after run 0: in no window, so run 0's frame
        {1.0, -4.0},   // before every run: run 0's frame
        {60.0, 55.0},  // after every run
    };
    for (const TCase& c : cases) {
        Player.Pos = c.Position;
        EXPECT_EQ(follow.VideoToCursor(Doc, Session0(), Player), c.X) << c.Position;
    }

    // Run 1 tied on its own: video second 30 is 2 s into it. The first run whose window holds
    // the video time takes the cursor; only synchronised runs that hold the playing file count.
    SyncVideo(Doc, Run(1), 2.0, 30.0);
    Player.Pos = 30.0;
    EXPECT_EQ(follow.VideoToCursor(Doc, Session0(), Player), 19.0);
    Player.Pos = 10.0;
    EXPECT_EQ(follow.VideoToCursor(Doc, Session0(), Player), 5.0);
    UnSyncVideo(Doc, Run(0));
    EXPECT_EQ(follow.VideoToCursor(Doc, Session0(), Player), -1.0);  // in no window: run 1's frame
    Player.Media = "other.avi";
    EXPECT_EQ(follow.VideoToCursor(Doc, Session0(), Player), std::nullopt);
}

TEST_F(VideoSyncTest, EnteringARunWithAnotherVideoLoadsIt)
{
    Doc.RunVideos = {"ride.avi", "", "other.avi"};
    struct TCase {
        int32_t Run;
        bool Running;
        bool Load;
    } cases[] = {{0, true, false}, {0, false, true}, {1, true, true}, {2, true, true}, {3, true, false}};
    for (const TCase& c : cases) {
        Player.Running = c.Running;
        EXPECT_EQ(RunNeedsVideoLoad(Doc, Session0(), Player, c.Run), c.Load) << c.Run;
    }
    Player.Running = true;
    EXPECT_FALSE(RunNeedsVideoLoad(Doc, Run(2), Player, 2));  // single-run view loads in ShowRun
}

}  // namespace
}  // namespace zkt
