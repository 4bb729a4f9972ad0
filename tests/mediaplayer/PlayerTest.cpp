// The control with the real mplayer, on clips made by ffmpeg for the test.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include "AppErrorBox.h"
#include "PlayerFixture.h"
#include "Prompter.h"
#include "TempDir.h"
#include "logfrm.h"
#include "mplayer_lib.h"

namespace zkt {
namespace {

using test::ServeFor;
using test::ServeUntil;

class RealPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Dir = new test::TempDir();
        Clip = test::MakeClip(Dir->Path(), "clip.avi");
        // Time stamps from 5 s on: the media's own clock does not start at 0.
        LateClip = test::MakeClip(Dir->Path(), "late.mkv", {"-output_ts_offset", "5"});
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }

    void SetUp() override
    {
        Player = std::make_unique<TMPlayer>();
        Player->SetSound(false);
        Player->SetOnPlayEnd([this](TMPlayer&) { ++PlayEnds; });
        Player->SetOnProgress([this](TMPlayer&) { ++Progress; });
        Player->SetOnFailedOpen([this](TMPlayer&) {
            FailedOpenAtEnd = PlayEnds;
            ++FailedOpens;
        });
    }
    void TearDown() override
    {
        if (Player && Player->Active()) {
            Player->Close();
            ServeUntil([&] { return !Player->Active(); });
        }
    }

    // Opens Media paused and waits until the player has reported its video size.
    void OpenPaused(const std::string& Media)
    {
        Player->SetPaused(true);
        Player->SetMediaAddr(QString::fromStdString(Media));
        Player->Open();
        ASSERT_TRUE(Player->Active());
        ASSERT_TRUE(ServeUntil([&] { return Player->MediaProps().IndexOf("VIDEONATIVE_HEIGHT") >= 0; }))
            << test::PlayerLog(*Player).toStdString();
    }

    // The position after a fresh answer from the player.
    double AskPosition()
    {
        const int before = Progress;
        Player->RequestTimePos();
        EXPECT_TRUE(ServeUntil([&] { return Progress > before; })) << test::PlayerLog(*Player).toStdString();
        return Player->Position();
    }

    static inline test::TempDir* Dir = nullptr;
    static inline std::string Clip;
    static inline std::string LateClip;
    std::unique_ptr<TMPlayer> Player;
    int PlayEnds = 0;
    int Progress = 0;
    int FailedOpens = 0;
    int FailedOpenAtEnd = -1;
};

TEST_F(RealPlayer, OpensAClipAndReportsItsSizeAndLength)
{
    Player->SetMediaAddr(QString::fromStdString(Clip));
    Player->Open();
    EXPECT_EQ(Player->GetVideoNativeSize(), QPoint(160, 120)) << test::PlayerLog(*Player).toStdString();
    EXPECT_DOUBLE_EQ(Player->GetLength(), 3.0);
    EXPECT_DOUBLE_EQ(Player->StartTime(), 0.0);
    const QString log = test::PlayerLog(*Player);
    EXPECT_TRUE(log.startsWith("command line:\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" -- " + QString::fromStdString(Clip)));
}

TEST_F(RealPlayer, CloseEndsThePlayerOnceAndEmptiesTheProperties)
{
    OpenPaused(Clip);
    Player->Close();
    EXPECT_FALSE(Player->Active());
    ServeUntil([&] { return PlayEnds > 0; });
    ServeFor(300);
    EXPECT_EQ(PlayEnds, 1);
    EXPECT_EQ(Player->MediaProps().Count(), 0);
    EXPECT_DOUBLE_EQ(Player->TimePosition(), 0);
    EXPECT_TRUE(test::PlayerLog(*Player).contains("quit"));
}

TEST_F(RealPlayer, PausedBeforeOpenSendsPauseFirstAndSeekKeepsIt)
{
    OpenPaused(Clip);
    const QString log = test::PlayerLog(*Player);
    const QString afterStart = log.mid(log.indexOf("command line:"));
    // The first command after the three start-up lines.
    EXPECT_EQ(afterStart.split('\n').value(3).toStdString(), "pause");
    Player->SetPosition(1.5);
    EXPECT_NEAR(AskPosition(), 1.5, 0.05);
    ServeFor(600);
    EXPECT_NEAR(AskPosition(), 1.5, 0.05);  // still paused
    EXPECT_TRUE(Player->Paused());
}

TEST_F(RealPlayer, UnpausingPlaysOn)
{
    OpenPaused(Clip);
    Player->SetPaused(false);
    EXPECT_FALSE(Player->Paused());
    // Until the clip has moved on, or ended (3 s).
    EXPECT_TRUE(ServeUntil([&] { return !Player->Active() || AskPosition() > 0.3; }));
}

TEST_F(RealPlayer, FrameStepAdvancesOneFrameAndStaysPaused)
{
    OpenPaused(Clip);
    Player->SetPosition(1.0);
    EXPECT_NEAR(AskPosition(), 1.0, 0.05);
    const int before = Progress;
    Player->FrameStep();
    EXPECT_TRUE(Player->Paused());
    // The step asks for the position before it steps.
    ASSERT_TRUE(ServeUntil([&] { return Progress > before; }));
    EXPECT_NEAR(Player->Position(), 1.0, 0.05);
    EXPECT_NEAR(AskPosition(), 1.1, 0.05);
    ServeFor(600);
    EXPECT_NEAR(AskPosition(), 1.1, 0.05);
}

// A clip whose time stamps start at 5 s: a position set from the media start must land there.
TEST_F(RealPlayer, SeekLandsOnThePositionWhenTheMediaClockDoesNotStartAtZero)
{
    OpenPaused(LateClip);
    EXPECT_DOUBLE_EQ(Player->StartTime(), 5.0);
    for (double target : {1.5, 0.5, 2.2}) {
        Player->SetPosition(target);
        EXPECT_NEAR(AskPosition(), target, 0.05) << target;
        EXPECT_NEAR(Player->TimePosition(), target + 5.0, 0.05) << target;
    }
}

TEST_F(RealPlayer, SpeedIsSentOnceAndAnswered)
{
    OpenPaused(Clip);
    int speedAnswers = 0;
    Player->SetOnChangeSpeed([&](TMPlayer&) { ++speedAnswers; });
    Player->SetSpeed(3.0);
    EXPECT_FALSE(Player->Paused());  // a command without a pausing prefix plays on
    ASSERT_TRUE(ServeUntil([&] { return speedAnswers > 0; }));
    EXPECT_DOUBLE_EQ(Player->Speed(), 3.0);
    EXPECT_TRUE(Player->SpeedChanged());
    EXPECT_TRUE(test::PlayerLog(*Player).contains("set_property speed +3.00\nget_property speed"));
    const int sent = test::PlayerLog(*Player).count("set_property speed");
    Player->SetSpeed(3.0);
    EXPECT_EQ(test::PlayerLog(*Player).count("set_property speed"), sent);
}

TEST_F(RealPlayer, VolumeAnswerShowsItsOnScreenText)
{
    OpenPaused(Clip);
    Player->ProcessLine("ANS_VOLUME=55.0");
    EXPECT_DOUBLE_EQ(Player->Volume(), 55.0);
    EXPECT_TRUE(test::PlayerLog(*Player).contains("osd_show_property_text volume:+55.00"));
}

TEST_F(RealPlayer, AMissingFileReportsFailedOpenThenPlayEnd)
{
    Player->SetMediaAddr(QString::fromStdString(Dir->File("none.avi")));
    Player->Open();
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds > 0; })) << test::PlayerLog(*Player).toStdString();
    EXPECT_EQ(FailedOpens, 1);
    EXPECT_EQ(FailedOpenAtEnd, 0);  // before the end report
    EXPECT_TRUE(Player->FailedOpen());
    EXPECT_FALSE(Player->Active());
    EXPECT_EQ(Player->GetVideoNativeSize(), QPoint(0, 0));
}

// The player ends at once on a file of another kind, without saying "Failed to open".
TEST_F(RealPlayer, AFileThePlayerCannotPlayIsAFailedOpen)
{
    const std::string text = Dir->File("notes.avi");
    test::WriteFileBytes(text, "Rebound 3 clicks, compression 5 clicks.\n");
    Player->SetMediaAddr(QString::fromStdString(text));
    Player->Open();
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds > 0; })) << test::PlayerLog(*Player).toStdString();
    EXPECT_FALSE(test::PlayerLog(*Player).contains("Failed to open"));
    EXPECT_EQ(FailedOpens, 1);
    EXPECT_EQ(FailedOpenAtEnd, 0);  // before the end report
    EXPECT_TRUE(Player->FailedOpen());
}

TEST_F(RealPlayer, ABrokenFileEndsWithoutHangingTheSizeWait)
{
    const std::string broken = Dir->File("broken.avi");
    test::WriteFileBytes(broken, std::string(3000, '\x5a'));
    Player->SetMediaAddr(QString::fromStdString(broken));
    Player->Open();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Player->GetVideoNativeSize(), QPoint(0, 0));
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds > 0; }));
    EXPECT_FALSE(Player->Active());
}

// A report of an earlier run that arrives after a new run has started must leave the new one alone.
TEST_F(RealPlayer, AnOldRunsEndNeverClosesTheNewPlayer)
{
    OpenPaused(Clip);
    Player->Kill();
    EXPECT_FALSE(Player->Active());
    Player->Open();
    ServeFor(1000);
    EXPECT_TRUE(Player->Active());
    EXPECT_LE(PlayEnds, 1);
    ASSERT_TRUE(ServeUntil([&] { return Player->MediaProps().IndexOf("VIDEONATIVE_HEIGHT") >= 0; }));
    EXPECT_EQ(Player->GetVideoNativeSize(), QPoint(160, 120));
}

TEST_F(RealPlayer, FullScreenWhileActiveAndEscReturnsThePanel)
{
    QWidget parent;
    parent.resize(320, 240);
    Player = std::make_unique<TMPlayer>(&parent);
    Player->SetSound(false);
    Player->SetOnPlayEnd([this](TMPlayer&) { ++PlayEnds; });
    parent.show();
    Player->SetFullScreen(true);
    EXPECT_FALSE(Player->isWindow());  // inactive: only the wish is kept
    OpenPaused(Clip);
    EXPECT_TRUE(Player->isWindow());
    EXPECT_EQ(Player->geometry(), Player->screen()->geometry());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Player.get(), &esc);
    EXPECT_FALSE(Player->FullScreen());
    EXPECT_EQ(Player->parentWidget(), &parent);
    EXPECT_EQ(Player->geometry(), parent.rect());
    // The wish outlives the run: the next one goes full screen again, its end comes back.
    Player->SetFullScreen(true);
    EXPECT_TRUE(Player->isWindow());
    Player->Close();
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
    EXPECT_TRUE(Player->FullScreen());
    EXPECT_EQ(Player->parentWidget(), &parent);
    Player.reset();
}

// Output as it comes from a pipe: lines cut across reads, carriage returns, a zero byte.
TEST_F(RealPlayer, OutputIsTakenAsWholeLinesInOrder)
{
    struct LinePlayer : TMPlayer {
        QStringList Lines;
        void ProcessLine(const QString& Line) override
        {
            Lines << Line;
            TMPlayer::ProcessLine(Line);
        }
    };
    test::TempDir folder;
    test::WriteFakePlayer(folder.Path(),
                          "printf 'ANS_TIME_'; sleep 0.3\n"
                          "printf 'POSITION=1.5\\nANS_speed=2.0\\r\\n'; sleep 0.3\n"
                          "printf 'ID_LENGTH=7.00\\000junk\\nmore\\n'; sleep 0.3\n"
                          "printf '\\nlast\\n'\n"
                          "exec sleep 60");
    LinePlayer player;
    int progress = 0;
    player.SetOnProgress([&](TMPlayer&) { ++progress; });
    player.SetMPlayerPath(QString::fromStdString(folder.Path()));
    player.SetMediaAddr("clip.avi");
    player.Open();
    ASSERT_TRUE(ServeUntil([&] { return player.Lines.contains("last"); })) << player.Lines.join('|').toStdString();
    EXPECT_EQ(player.Lines.value(0).toStdString(), "ANS_TIME_POSITION=1.5");
    EXPECT_EQ(player.Lines.value(1).toStdString(), "ANS_speed=2.0\r");
    EXPECT_EQ(progress, 1);
    EXPECT_DOUBLE_EQ(player.TimePosition(), 1.5);
    EXPECT_DOUBLE_EQ(player.Speed(), 2.0);
    EXPECT_FALSE(player.Lines.join('|').contains("junk"));  // the rest of a chunk after a zero byte
    EXPECT_TRUE(player.MediaProps().ValueByName("LENGTH").startsWith("7.00"));
    player.Close();
}

class FakePlayer : public RealPlayer {
protected:
    void OpenFake(const std::string& Script)
    {
        test::WriteFakePlayer(Folder.Path(), Script);
        Player->SetMPlayerPath(QString::fromStdString(Folder.Path()));
        Player->SetMediaAddr("clip.avi");
        Player->Open();
        ASSERT_TRUE(Player->Active());
    }
    test::TempDir Folder;
};

TEST_F(FakePlayer, APlayerThatIgnoresQuitIsKilledByClose)
{
    OpenFake("trap '' TERM INT\nexec sleep 60");
    QElapsedTimer clock;
    clock.start();
    Player->Close();
    EXPECT_FALSE(Player->Active());
    EXPECT_LT(clock.elapsed(), 5000);  // one second of grace, then the kill
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
}

// Only a player that ends of itself before it started playing failed to open its media; an end
// the control asked for never counts.
TEST_F(FakePlayer, AnEndBeforePlaybackStartedIsAFailedOpen)
{
    const struct {
        const char* script;
        std::function<void(TMPlayer&)> end;  // what the control does, if anything
        bool failed;
    } cases[] = {
        {"exit 0", nullptr, true},
        {"exit 3", nullptr, true},
        {"echo 'Starting playback...'\nexit 0", nullptr, false},
        {"exec sleep 60", [](TMPlayer& p) { p.Kill(); }, false},
        {"exec sleep 60", [](TMPlayer& p) { p.Close(); }, false},
        // clang-format off
        {"exec sleep 60", [](TMPlayer& p) { p.Stop(); p.Stop(); }, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayEnds = FailedOpens = 0;
        OpenFake(c.script);
        if (c.end)
            c.end(*Player);
        ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
        EXPECT_EQ(FailedOpens, c.failed ? 1 : 0);
        EXPECT_EQ(Player->FailedOpen(), c.failed);
    }
}

// A media without picture tells no size: once it plays, the player has told all it will of it. A
// clip playing tells its size after the start of playback; a player that never does is waited for
// no longer than the bound.
TEST_F(FakePlayer, APlayerPlayingWithoutPictureHasToldItsSize)
{
    const struct {
        const char* name;
        const char* script;
        bool told;
    } cases[] = {
        {"a sound", "echo 'Video: no video'\necho 'Starting playback...'\nexec sleep 60", true},
        {"a clip whose size never comes", "echo 'Starting playback...'\nexec sleep 60", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFake(c.script);
        ASSERT_TRUE(ServeUntil([&] { return Player->PlaybackStarted(); }));
        EXPECT_EQ(Player->VideoSizeSoFar().Final, c.told);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Player->GetVideoNativeSize(), QPoint(0, 0));
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_TRUE(Player->Active());
        Player->Kill();
    }
}

// The size the player has told is all it will tell once it has gone, whether it ended of itself
// or was killed: nothing waits for more.
TEST_F(FakePlayer, ThePlayerHasToldAllItWillOnceItHasGone)
{
    const struct {
        const char* script;
        bool kill;
    } cases[] = {
        {"echo 'Starting playback...'\nsleep 0.3\nexit 0", false},
        {"echo 'Starting playback...'\nexec sleep 60", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayEnds = 0;
        OpenFake(c.script);
        EXPECT_FALSE(Player->VideoSizeSoFar().Final);
        if (c.kill)
            Player->Kill();
        ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
        EXPECT_TRUE(Player->VideoSizeSoFar().Final);
        EXPECT_EQ(Player->VideoSizeSoFar().Size, QPoint(0, 0));
    }
}

// A run the control has let go says nothing more: what the player says after a close or a kill
// (an answer, a failure) reaches none of the control's events; its end still comes.
TEST_F(FakePlayer, ARunLetGoSaysNothingMore)
{
    const std::string said = Folder.File("said");
    const std::string says = "printf 'ANS_TIME_POSITION=1.5\\nFailed to open clip.avi\\n'\ntouch '" + said + "'\n";
    const struct {
        const char* name;
        std::string script;
        std::function<void(TMPlayer&)> letGo;  // nothing: the first answer's handler kills
        int answers;                           // taken before it is let go
    } cases[] = {
        // It answers the quit before it would end, and then ignores it: the close waits its second.
        {"closed", "read -r line\n" + says + "exec sleep 60", [](TMPlayer& p) { p.Close(); }, 0},
        // What it says waits unread when it is killed: no event runs between its words and the kill.
        {"killed", says + "exec sleep 60",
         [&](TMPlayer& p) {
             for (int k = 0; k < 2000 && !std::filesystem::exists(said); ++k)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             ASSERT_TRUE(std::filesystem::exists(said));
             p.Kill();
         },
         0},
        // Lines that came in one piece with the answer that lets the run go are not taken.
        {"killed by a handler of its answer",
         "printf 'ANS_TIME_POSITION=1.5\\nANS_TIME_POSITION=2.5\\nFailed to open clip.avi\\n'\nexec sleep 60", nullptr,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(said);
        PlayEnds = Progress = FailedOpens = 0;
        Player->SetOnProgress([&](TMPlayer& p) {
            ++Progress;
            if (!c.letGo)
                p.Kill();
        });
        OpenFake(c.script);
        if (c.letGo)
            c.letGo(*Player);
        ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
        ServeFor(300);
        EXPECT_EQ(Progress, c.answers);
        EXPECT_EQ(FailedOpens, 0);
        EXPECT_FALSE(Player->FailedOpen());
        EXPECT_DOUBLE_EQ(Player->TimePosition(), 0);
    }
}

TEST_F(FakePlayer, StopTwiceKillsAPlayerThatIgnoresQuit)
{
    OpenFake("exec sleep 60");
    Player->Stop();
    EXPECT_TRUE(Player->Active());  // until the player goes
    ServeFor(300);
    EXPECT_TRUE(Player->Active());
    Player->Stop();
    ASSERT_TRUE(ServeUntil([&] { return !Player->Active(); }));
    ASSERT_TRUE(ServeUntil([&] { return PlayEnds == 1; }));
}

// A player gone before its end is reported takes no command: the commands of an operation are
// dropped, none of them with an error, and the control stays active until the report.
TEST_F(FakePlayer, CommandsToAPlayerGoneBeforeItsEndIsReportedAreDropped)
{
    OpenFake("echo 'Starting playback...'\nexit 0");
    QProcess* process = Player->findChildren<QProcess*>().back();
    bool gone = false;
    bool activeMeanwhile = false;
    std::string error;
    // Run as the process is seen to end, before the end report, which is queued.
    QObject::connect(process, &QProcess::finished, process, [&] {
        gone = true;
        try {
            Player->TogglePause();
            Player->SetSpeed(3.0);
            Player->FrameStep();
            Player->SetPosition(1.0);
        } catch (const std::exception& e) {
            error = e.what();
        }
        activeMeanwhile = Player->Active();
    });
    ASSERT_TRUE(ServeUntil([&] { return gone && PlayEnds == 1; }));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(activeMeanwhile);
    EXPECT_FALSE(Player->Active());
}

TEST_F(FakePlayer, WritingToAPlayerThatClosedItsInputEndsItQuietly)
{
    OpenFake("exec 0<&-\nexec sleep 60");
    ServeFor(300);
    for (int i = 0; i < 20 && Player->Active(); ++i) {
        Player->SendCommand("pausing_keep_force get_time_pos");
        ServeFor(50);
    }
    ASSERT_TRUE(ServeUntil([&] { return !Player->Active() && PlayEnds == 1; }));
}

// An error raised by a handler of the player's output or of its end is shown once that handler of
// the process has returned, never inside it: a modal box there would run events, the end of that
// very process among them. A slot of the test's own, run right after the control's handler of the
// same signal, finds nothing shown yet; the message comes when events run again.
TEST_F(FakePlayer, AnErrorOfAHandlerOfThePlayerIsShownAfterTheHandler)
{
    const struct {
        const char* name;
        const char* script;
        bool end;  // the handler is the end report's, else the output reader's
    } cases[] = {
        {"output", "echo 'Starting playback...'\nexec sleep 60", false},
        {"end", "exit 0", true},
    };
    const TAppErrorBox errorBox;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPrompter prompts;
        const TPrompterOverride prompter(prompts);
        const auto fail = [](TMPlayer&) { throw EMPlayerExeption("the handler failed"); };
        if (c.end)
            Player->SetOnPlayEnd(fail);
        else
            Player->SetOnStartPlay(fail);
        OpenFake(c.script);
        // The process of this run, the newest.
        const QList<QProcess*> processes = Player->findChildren<QProcess*>();
        ASSERT_FALSE(processes.empty());
        QProcess* process = processes.back();
        bool handled = false;
        size_t shownMeanwhile = 0;
        const auto afterHandler = [&] {
            handled = true;
            shownMeanwhile = prompts.Messages().size();
        };
        // The end report is queued: the test's queued slot runs right after it.
        if (c.end)
            QObject::connect(process, &QProcess::finished, process, afterHandler, Qt::QueuedConnection);
        else
            QObject::connect(process, &QProcess::readyReadStandardOutput, process, afterHandler);
        ASSERT_TRUE(ServeUntil([&] { return handled; }));
        EXPECT_EQ(shownMeanwhile, 0u);
        ASSERT_TRUE(ServeUntil([&] { return !prompts.Messages().empty(); }));
        EXPECT_EQ(prompts.Messages(), std::vector<QString>{"the handler failed"});
        // The killed run's end is reported before the handlers change: it belongs to this case.
        Player->Kill();
        ASSERT_TRUE(ServeUntil([&] { return Player->findChildren<QProcess*>().isEmpty(); }));
        Player->SetOnPlayEnd(nullptr);
        Player->SetOnStartPlay(nullptr);
    }
}

TEST_F(FakePlayer, DestroyingTheControlEndsThePlayerFirst)
{
    const std::string pidFile = Folder.File("pid");
    OpenFake("echo $$ > '" + pidFile + "'\nexec sleep 60");
    ASSERT_TRUE(ServeUntil([&] { return test::ReadFileBytes(pidFile).size() > 1; }));
    const pid_t pid = std::stoi(test::ReadFileBytes(pidFile));
    Player.reset();
    EXPECT_NE(kill(pid, 0), 0) << "the player outlived its control";
}

}  // namespace
}  // namespace zkt
