// The main window's video: attaching, synchronising and following with the real mplayer and a
// clip made by ffmpeg, the actions' enabling, a failed open, and the floating window.

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChartOf.h"
#include "ECMSChart.h"
#include "PlayerFixture.h"
#include "ViewLogWindowFixture.h"
#include "logfrm.h"
#include "mplayer_lib.h"

namespace zkt {
namespace {

using test::Running;
using test::ServeUntil;
using namespace std::chrono_literals;

class ViewLogVideoTest : public test::ViewLogWindowTest {
protected:
    static void SetUpTestSuite()
    {
        ClipDir = new test::TempDir();
        Clip = test::MakeClip(ClipDir->Path(), "clip.avi");
        // Long enough to play on through a test that waits its longest on a loaded machine.
        LongClip = test::MakeClip(ClipDir->Path(), "long.avi", {"-t", "120"});
        Sound = test::MakeSound(ClipDir->Path(), "sound.wav");
    }
    static void TearDownTestSuite()
    {
        delete ClipDir;
        ClipDir = nullptr;
    }

    // The sync actions' enabling: Sync, Desync, Resync.
    static std::array<bool, 3> SyncActions(TfrmViewLog& window)
    {
        return {Action(window, "actSync")->isEnabled(), Action(window, "actUnSync")->isEnabled(),
                Action(window, "actResync")->isEnabled()};
    }

    // Waits for the player's answer to a position request, the event loop served meanwhile.
    static bool PlayerAt(TfrmViewLog& window, double seconds)
    {
        return ServeUntil([&] {
            return std::abs(window.Video().Player().Position() - seconds) < 0.05 && !window.Video().SeekPending();
        });
    }

    // Shows the window with the clip attached to its first run, the player at Seconds.
    void AttachClipAt(TfrmViewLog& window, double Seconds)
    {
        window.show();
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(window, "actAttachVideo")->trigger();
        window.Video().Player().SetPosition(Seconds);
        window.Video().Player().RequestTimePos();
        ASSERT_TRUE(PlayerAt(window, Seconds)) << test::PlayerLog(window.Video().Player()).toStdString();
    }

    // Shows the window, its player paused at Seconds of the video it loads.
    static void ShowPausedAt(TfrmViewLog& window, double Seconds)
    {
        window.show();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoLength() > 0; })) << Log(window);
        window.Video().Player().SetPosition(Seconds);
        window.Video().Player().RequestTimePos();
        ASSERT_TRUE(PlayerAt(window, Seconds)) << Log(window);
    }

    // The video area as a failed open of Name leaves it: its caption, no player buttons, no
    // sync actions.
    static void ExpectFailedOpen(TfrmViewLog& window, const std::string& Name)
    {
        EXPECT_EQ(Find<QLabel>(window, "panTopCaption")->text(), "Failed to open \n" + QString::fromStdString(Name));
        EXPECT_FALSE(Find<QWidget>(window, "panVCR")->isVisible());
        for (const char* name : {"actSync", "actUnSync", "actResync"}) {
            EXPECT_FALSE(Action(window, name)->isVisible()) << name;
            EXPECT_FALSE(Action(window, name)->isEnabled()) << name;
        }
    }

    static QTimer* SizeWaitTimer(TfrmViewLog& window, const char* Name)
    {
        QObject* wait = window.Video().findChild<QObject*>("SizeWait");
        return wait ? wait->findChild<QTimer*>(Name) : nullptr;
    }

    // The player's process of the run now under way.
    static qint64 PlayerProcess(TfrmViewLog& window)
    {
        const QList<QProcess*> processes = window.Video().Player().findChildren<QProcess*>();
        return processes.empty() ? 0 : processes.back()->processId();
    }

    static inline test::TempDir* ClipDir = nullptr;
    static inline std::string Clip;
    static inline std::string LongClip;
    static inline std::string Sound;  // a file without picture

    // The speed choice captioned Caption.
    static QRadioButton* Speed(TfrmViewLog& window, const QString& Caption)
    {
        for (auto* item : Find<QWidget>(window, "rgVideoSpeed")->findChildren<QRadioButton*>())
            if (item->text() == Caption)
                return item;
        ADD_FAILURE() << "no speed " << Caption.toStdString();
        return nullptr;
    }

    // The user moves the track bar to Values, one after the other.
    static void MoveTrackBar(TfrmViewLog& window, std::initializer_list<int> Values)
    {
        auto* bar = Find<QSlider>(window, "tbVideo");
        bar->setFocus();
        ASSERT_TRUE(ServeUntil([&] { return bar->hasFocus(); }));
        for (const int value : Values)
            bar->setValue(value);
    }

    // The position after a fresh answer of the player's, which the position label shows.
    static double AnsweredPosition(TfrmViewLog& window)
    {
        QLabel* shown = Find<QLabel>(window, "lblVideoPos");
        shown->clear();
        window.Video().Player().RequestTimePos();
        EXPECT_TRUE(ServeUntil([&] { return !shown->text().isEmpty(); })) << Log(window);
        return window.Video().Player().Position();
    }

    // The grey level of the darkest pixel that Widget shows.
    static int Darkest(QWidget& Widget)
    {
        const QImage image = Widget.grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }

    // The speed once the player has answered every question of it, the last one the test's own.
    static double AnsweredSpeed(TfrmViewLog& window)
    {
        TMPlayer& player = window.Video().Player();
        player.SendCommand("pausing_keep_force get_property speed");
        // The latest run's part of the console log: its commands and its answers.
        const auto count = [&](const char* what) {
            const QString log = test::PlayerLog(player);
            return log.mid(log.lastIndexOf("command line:")).count(what, Qt::CaseInsensitive);
        };
        EXPECT_TRUE(ServeUntil([&] { return count("ANS_SPEED=") == count("get_property speed"); })) << Log(window);
        return player.Speed();
    }

    // The position a fresh answer gives, the same again a while later: the player stays there.
    static void ExpectStaysAt(TfrmViewLog& window, double Seconds)
    {
        EXPECT_NEAR(AnsweredPosition(window), Seconds, 0.01) << Log(window);
        test::ServeFor(600);
        EXPECT_NEAR(AnsweredPosition(window), Seconds, 0.01) << Log(window);
    }

    // The number the position label shows.
    static double Shown(TfrmViewLog& window) { return Find<QLabel>(window, "lblVideoPos")->text().toDouble(); }

    // The player's console log, for a failure's message.
    static std::string Log(TfrmViewLog& window) { return test::PlayerLog(window.Video().Player()).toStdString(); }

    // The command line of the player's latest run.
    static QString LastCommandLine(TfrmViewLog& window)
    {
        const QStringList lines = test::PlayerLog(window.Video().Player()).split('\n');
        const qsizetype at = lines.lastIndexOf("command line:");
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : QString();
    }
};

TEST_F(ViewLogVideoTest, VideoActionsNeedACurrentRun)
{
    using TEnabled = std::array<bool, 3>;
    TfrmViewLog empty;
    EXPECT_FALSE(Action(empty, "actAttachVideo")->isEnabled());
    EXPECT_EQ(SyncActions(empty), (TEnabled{false, false, false}));

    TfrmViewLog ride({QString::fromStdString(WriteRides("ride.ZKTog"))});
    EXPECT_TRUE(Action(ride, "actAttachVideo")->isEnabled());
    EXPECT_EQ(SyncActions(ride), (TEnabled{false, false, false}));  // no video yet

    // A log without runs: nothing to attach to, also when the action is forced.
    const std::string shortLog = Dir.File("short.ZKTog");
    test::WriteFileBytes(shortLog, test::ToolFile(test::RidingSamples(0, 100, 10)).Str());
    TfrmViewLog noRuns({QString::fromStdString(shortLog)});
    EXPECT_FALSE(Action(noRuns, "actAttachVideo")->isEnabled());
    for (const char* name : {"actAttachVideo", "actSync", "actUnSync", "actResync"}) {
        Action(noRuns, name)->setEnabled(true);
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(noRuns, name)->trigger();
    }
    EXPECT_TRUE(noRuns.Model().RunVideos.empty());
    EXPECT_TRUE(noRuns.Model().VideoSyncs.empty());
    EXPECT_FALSE(noRuns.Video().Player().Active());
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(ViewLogVideoTest, AttachSyncAndFollowWithTheRealPlayer)
{
    using TEnabled = std::array<bool, 3>;
    const std::string ride = WriteRides("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(ride)});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(window.Video().Player().Active()) << test::PlayerLog(window.Video().Player()).toStdString();
    EXPECT_EQ(window.Video().Player().MediaAddr(), QString::fromStdString(Clip));
    EXPECT_EQ(window.Model().RunVideos, (std::vector<std::string>{Clip, ""}));
    // The player tells the clip's size and length as it starts; the viewer goes on meanwhile.
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }));
    EXPECT_EQ(window.Video().VideoWidth(), 160);
    EXPECT_EQ(window.Video().VideoHeight(), 120);
    EXPECT_DOUBLE_EQ(window.Video().VideoLength(), 3.0);
    EXPECT_TRUE(Find<QWidget>(window, "panTop")->isVisible());
    EXPECT_EQ(SyncActions(window), (TEnabled{true, false, true}));
    EXPECT_TRUE(Action(window, "actFileSave")->isEnabled());
    Screenshot(window, "ViewLogVideo");

    // A right-click on the status bar reads the video's size again and lays the area out anew.
    QWidget* video = Find<QWidget>(window, "panVideo");
    const QRect place = video->geometry();
    video->setGeometry(0, 0, 10, 10);
    QMouseEvent rightClick(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
    QApplication::sendEvent(window.statusBar(), &rightClick);
    EXPECT_EQ(window.Video().VideoWidth(), 160);
    EXPECT_EQ(window.Video().VideoHeight(), 120);
    EXPECT_EQ(video->geometry(), place);

    // Video second 0.5 matches the cursor at 1 s: offset 0.5.
    window.Video().Player().SetPosition(0.5);
    window.Video().Player().RequestTimePos();
    ASSERT_TRUE(PlayerAt(window, 0.5)) << test::PlayerLog(window.Video().Player()).toStdString();
    EXPECT_EQ(Find<QLabel>(window, "lblVideoPos")->text(), "0.5");
    TStripCursor& cursor = test::ChartOf(window)->Cursors(0);
    cursor.SetIndex(500);
    Action(window, "actSync")->trigger();
    EXPECT_EQ(window.Model().VideoSyncs[0], (TVideoSync{1, 0, 0.5, 1.0}));
    EXPECT_EQ(SyncActions(window), (TEnabled{false, true, false}));

    // The cursor seeks the video; the answer to that seek leaves the cursor where it is.
    cursor.SetIndex(1000);
    EXPECT_TRUE(window.Video().SeekPending());
    ASSERT_TRUE(PlayerAt(window, 1.5)) << test::PlayerLog(window.Video().Player()).toStdString();
    EXPECT_EQ(cursor.Index(), 1000);

    // The video moves the cursor.
    window.Video().Player().SetPosition(2.5);
    window.Video().Player().RequestTimePos();
    ASSERT_TRUE(ServeUntil([&] { return cursor.Index() != 1000; }));
    EXPECT_NEAR(cursor.Index(), 1500, 1);
    EXPECT_EQ(Find<QSlider>(window, "tbVideo")->value(), 83);

    // Desync keeps the offset for Resync.
    Action(window, "actUnSync")->trigger();
    EXPECT_EQ(window.Model().VideoSyncs[0].Synced, 0);
    EXPECT_EQ(SyncActions(window), (TEnabled{true, false, true}));
    Action(window, "actResync")->trigger();
    EXPECT_EQ(window.Model().VideoSyncs[0], (TVideoSync{1, 0, 0.5, 1.0}));

    // Saved: the header names the player's file, which every run then gets on reading.
    Action(window, "actFileSave")->trigger();
    TViewLogModel saved;
    saved.OpenLogFile(ride);
    EXPECT_EQ(saved.RunVideos, (std::vector<std::string>{Clip, Clip}));
    EXPECT_EQ(saved.VideoSyncs[0], (TVideoSync{1, 0, 0.5, 1.0}));

    // Another log without video: the player lets go of the clip, so its save names none.
    const std::string other = WriteRides("other.ZKTog");
    window.OpenLogFile(QString::fromStdString(other));
    EXPECT_FALSE(window.Video().Player().Active());
    EXPECT_EQ(window.Video().Player().MediaAddr(), "");
    EXPECT_FALSE(Find<QWidget>(window, "panTop")->isVisible());
    Action(window, "actFileSave")->setEnabled(true);
    Action(window, "actFileSave")->trigger();
    TViewLogModel otherSaved;
    otherSaved.OpenLogFile(other);
    EXPECT_FALSE(otherSaved.HasRunVideos);

    // Back to the first log: its run shows its video, loaded by the run display.
    Prompts.AnswerMessage(QMessageBox::No);
    window.OpenLogFile(QString::fromStdString(ride));
    EXPECT_TRUE(window.Video().Player().Active());
    EXPECT_EQ(window.Video().Player().MediaAddr(), QString::fromStdString(Clip));
    EXPECT_EQ(SyncActions(window), (TEnabled{false, true, false}));
    window.resize(760, 560);
    Screenshot(window, "ViewLogVideoSmall");
}

TEST_F(ViewLogVideoTest, InSessionViewTheCursorLoadsEachRunsVideo)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();  // the first run only
    Action(window, "actAllRuns")->trigger();
    ASSERT_EQ(window.View().RunCode, -1);
    EXPECT_EQ(window.Video().Player().MediaAddr(), QString::fromStdString(Clip));

    // Into the second run, which has no video; the player buttons stay.
    TStripCursor& cursor = test::ChartOf(window)->Cursors(0);
    cursor.SetIndex(7000);
    EXPECT_EQ(window.Video().Player().MediaAddr(), "");
    EXPECT_FALSE(window.Video().Player().Active());
    EXPECT_EQ(Find<QLabel>(window, "panTopCaption")->text(), "No video attached to this run");
    EXPECT_TRUE(Find<QWidget>(window, "panVCR")->isVisible());
    EXPECT_FALSE(Find<QWidget>(window, "panVideo")->isVisible());
    EXPECT_FALSE(Action(window, "actSync")->isEnabled());
    Screenshot(window, "ViewLogVideoNone");
    // With nothing to play, the buttons are there but disabled, and look it: their pictures are
    // as faint as the disabled caption of Sound. Clicks and keys show no box.
    const int disabledCaption = Darkest(*Find<QWidget>(window, "btnSound"));
    const char* const pictured[] = {"btnPlay", "btnPause", "btnForward", "btnBackward"};
    for (const char* name : pictured)
        EXPECT_GE(Darkest(*Find<QWidget>(window, name)), disabledCaption - 20) << name;
    const QList<QWidget*> controls = Find<QWidget>(window, "panVCR")->findChildren<QWidget*>();
    ASSERT_GE(controls.size(), 10);  // the speeds, four buttons, the track bar, the position, Sound
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString() + " " + control->property("text").toString().toStdString());
        EXPECT_FALSE(control->isEnabled());
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->click();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(control, &key);
    }
    EXPECT_EQ(Find<QSlider>(window, "tbVideo")->value(), 0);
    EXPECT_FALSE(window.Video().Player().Active());
    EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front().toStdString();

    // Back in the first run its video comes back, and its buttons with it.
    cursor.SetIndex(100);
    EXPECT_TRUE(window.Video().Player().Active());
    EXPECT_EQ(window.Video().Player().MediaAddr(), QString::fromStdString(Clip));
    EXPECT_TRUE(Action(window, "actSync")->isEnabled());
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    for (const char* name : pictured)
        EXPECT_LT(Darkest(*Find<QWidget>(window, name)), disabledCaption - 100) << name;
}

// A log whose first run has no video, opened after one whose video played, and in a fresh
// window: the first run says it has none, with the player buttons in place and nothing to play.
TEST_F(ViewLogVideoTest, ALogWhoseFirstRunHasNoVideoSaysSo)
{
    const std::string ride = WriteRides("ride.ZKTog");
    const std::string later = Dir.File("later.ZKTog");
    {
        TViewLogModel log;
        log.OpenLogFile(ride);
        log.RunVideos = {"", Clip};
        log.HasRunVideos = true;
        log.FileName = later;
        log.SaveLogFile("");
    }
    TfrmViewLog fresh({QString::fromStdString(later)});
    TfrmViewLog played({QString::fromStdString(RideWith(Clip))});
    for (TfrmViewLog* window : {&fresh, &played}) {
        SCOPED_TRACE(window == &fresh ? "fresh" : "after a video");
        window->show();
        window->OpenLogFile(QString::fromStdString(later));
        EXPECT_FALSE(window->Video().Player().Active());
        EXPECT_EQ(Find<QLabel>(*window, "panTopCaption")->text(), "No video attached to this run");
        EXPECT_TRUE(Find<QWidget>(*window, "panTop")->isVisible());
        EXPECT_FALSE(Find<QWidget>(*window, "panVideo")->isVisible());
        EXPECT_TRUE(Find<QWidget>(*window, "panVCR")->isVisible());
        EXPECT_FALSE(Find<QWidget>(*window, "panVCR")->isEnabled());
        EXPECT_FALSE(Action(*window, "actSync")->isEnabled());
    }
}

// A damaged file leaves no log: the previous log's video is not kept showing (nor can its
// player buttons play it on).
TEST_F(ViewLogVideoTest, ADamagedFileLetsThePreviousVideoGo)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(Find<QWidget>(window, "panTop")->isVisible());
    ASSERT_EQ(window.Video().Player().MediaAddr(), QString::fromStdString(Clip));

    const std::string cut = Dir.File("cut.ZKTog");
    test::WriteFileBytes(cut, test::ReadFileBytes(Dir.File("ride.ZKTog")).substr(0, 3000));
    Prompts.AnswerMessage(QMessageBox::No);  // the attached video is an unsaved change
    EXPECT_THROW(window.OpenLogFile(QString::fromStdString(cut)), Exception);
    EXPECT_EQ(window.Model().Store, nullptr);
    EXPECT_FALSE(window.Video().Player().Active());
    EXPECT_EQ(window.Video().Player().MediaAddr(), "");
    EXPECT_FALSE(Find<QWidget>(window, "panTop")->isVisible());
}

// The floating window and its actions follow the video area when another log comes.
TEST_F(ViewLogVideoTest, TheFloatingWindowFollowsTheNextLogsVideos)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    Action(window, "actFloatVideo")->trigger();
    ASSERT_TRUE(FloatingVideo() && FloatingVideo()->isVisible());

    Prompts.AnswerMessage(QMessageBox::No);  // the attached video is an unsaved change
    window.OpenLogFile(QString::fromStdString(WriteRides("plain.ZKTog")));
    EXPECT_FALSE(window.Model().HasRunVideos);
    EXPECT_FALSE(FloatingVideo()->isVisible());
    EXPECT_FALSE(Action(window, "actShowVideo")->isVisible());
    EXPECT_FALSE(Action(window, "actDockVideo")->isVisible());
}

TEST_F(ViewLogVideoTest, AVideoThatCannotBeOpenedHidesThePlayerButtons)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    const std::string missing = Dir.File("missing.avi");
    Prompts.AnswerFile(QString::fromStdString(missing));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().Player().FailedOpen(); }))
        << test::PlayerLog(window.Video().Player()).toStdString();
    ExpectFailedOpen(window, missing);
    EXPECT_EQ(window.Model().RunVideos[0], missing);
    Screenshot(window, "ViewLogVideoFailed");
}

// A text file under a video's name: the player ends at once without its "Failed to open"; the
// video area says so all the same, and shows nothing of the clip before it.
TEST_F(ViewLogVideoTest, AFileThePlayerCannotPlayIsShownAsAFailedOpen)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    AttachClipAt(window, 2.5);
    ASSERT_EQ(Find<QSlider>(window, "tbVideo")->value(), 83);

    const std::string text = Dir.File("notes.avi");
    test::WriteFileBytes(text, "Rebound 3 clicks, compression 5 clicks.\n");
    Prompts.AnswerFile(QString::fromStdString(text));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().Player().FailedOpen() && !window.Video().Player().Active(); }))
        << test::PlayerLog(window.Video().Player()).toStdString();
    ExpectFailedOpen(window, text);
    EXPECT_FALSE(Find<QWidget>(window, "panVideo")->isVisible());
    EXPECT_EQ(Find<QLabel>(window, "lblVideoPos")->text(), "");
    EXPECT_EQ(Find<QSlider>(window, "tbVideo")->value(), 0);
    EXPECT_TRUE(Prompts.Messages().empty());
    Screenshot(window, "ViewLogVideoNotAVideo");
}

// A player slow to start tells the clip's length only after the open has stopped waiting for its
// picture (here: after its size); the track bar follows the position all the same.
TEST_F(ViewLogVideoTest, ALengthToldAfterTheOpenStillMovesTheTrackBar)
{
    const std::string folder = Dir.File("player");
    std::filesystem::create_directory(folder);
    test::WriteFakePlayer(folder,
                          "printf 'VO: [x11] 320x240 => 320x240 Planar YV12\\nStarting playback...\\n'\n"
                          "sleep 0.3\n"
                          "printf 'ID_LENGTH=3.00\\nANS_TIME_POSITION=2.5\\n'\n"
                          "while read -r line; do case \"$line\" in *quit*) exit 0 ;; esac; done");
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.Video().Player().SetMPlayerPath(QString::fromStdString(folder));
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(PlayerAt(window, 2.5)) << test::PlayerLog(window.Video().Player()).toStdString();
    EXPECT_EQ(Find<QSlider>(window, "tbVideo")->value(), 83);
}

// Regression: a player that crashed while its first picture was due (mplayer's own report of the
// signal, and no "ID_EXIT=") left a black panel and an empty position label, and nothing said
// why. The panel now says so until Play starts the player again. A player that tells the end of
// its media is no surprise.
TEST_F(ViewLogVideoTest, APlayerThatEndsOfItselfUntoldIsReportedInThePanel)
{
    const std::string folder = Dir.File("player");
    std::filesystem::create_directory(folder);
    const std::string started = "printf 'VO: [x11] 160x120 => 160x120 Planar YV12\\nStarting playback...\\n'\n";
    const std::string waits = "while read -r line; do case \"$line\" in *quit*) exit 0 ;; esac; done";
    const struct {
        const char* What;
        std::string Ends;
        bool Reported;
    } cases[] = {
        {"crash", "printf 'MPlayer interrupted by signal 11 in module: decode_video\\n'\nexit 1", true},
        {"end of the clip", "printf 'Exiting... (End of file)\\nID_EXIT=EOF\\n'\nexit 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test::WriteFakePlayer(folder, started + "sleep 0.3\n" + c.Ends);
        TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
        TMPlayer& player = window.Video().Player();
        player.SetMPlayerPath(QString::fromStdString(folder));
        window.show();
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(window, "actAttachVideo")->trigger();
        ASSERT_TRUE(ServeUntil([&] { return !player.Active(); })) << test::PlayerLog(player).toStdString();
        QLabel* caption = Find<QLabel>(window, "panTopCaption");
        QWidget* video = Find<QWidget>(window, "panVideo");
        if (!c.Reported) {
            EXPECT_EQ(caption->text(), "");
            EXPECT_TRUE(video->isVisible());
            continue;
        }
        EXPECT_EQ(caption->text(), "The video player ended unexpectedly \n" + QString::fromStdString(Clip));
        EXPECT_TRUE(caption->isVisible());
        EXPECT_FALSE(video->isVisible());
        Screenshot(window, "ViewLogPlayerEndedUnexpectedly");

        test::WriteFakePlayer(folder, started + waits);
        Find<QToolButton>(window, "btnPlay")->click();
        EXPECT_TRUE(player.Active());
        EXPECT_EQ(caption->text(), "");
        EXPECT_TRUE(video->isVisible());
    }
}

// The video's place in the video area, whatever size the area takes: its aspect kept, one side
// filled, centred above the player buttons and never under them.
TEST_F(ViewLogVideoTest, TheVideoKeepsItsAspectAndStaysAboveThePlayerButtons)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }));
    ASSERT_EQ(window.Video().VideoHeight(), 120);
    QWidget* area = Find<QWidget>(window, "panTop");
    QWidget* video = Find<QWidget>(window, "panVideo");
    QWidget* buttons = Find<QWidget>(window, "panVCR");
    const auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        const QRect room(0, 0, area->width(), buttons->y() - 2);
        const QRect place = video->geometry();
        EXPECT_EQ(buttons->geometry().bottom(), area->height() - 1);
        EXPECT_TRUE(room.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                          << place.height() << " in " << room.width() << "x" << room.height();
        EXPECT_TRUE(place.width() == room.width() || place.height() == room.height());
        EXPECT_LE(std::abs(place.width() * 3 - place.height() * 4), 4);  // 4:3 within rounding
        EXPECT_LE(std::abs(place.center().x() - room.center().x()), 1);
        EXPECT_LE(std::abs(place.center().y() - room.center().y()), 1);
    };
    QSplitter* splitter = Find<QSplitter>(window, "Splitter1");
    for (int height : {131, 400, 60, 10}) {
        splitter->setSizes({height, splitter->height() - height});
        check("docked, " + std::to_string(height) + " high");
    }
    Action(window, "actFloatVideo")->trigger();
    for (QSize size : {QSize(900, 600), QSize(1400, 200), QSize(640, 700), QSize(625, 100)}) {
        FloatingVideo()->resize(size);
        check("floating, " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    Screenshot(*FloatingVideo(), "FloatingVideoSmallest");

    // A player that has ended tells no size: the size asked again (a right-click on the status
    // bar) keeps the one known, and the next start its aspect.
    TMPlayer& player = window.Video().Player();
    player.Kill();
    ASSERT_TRUE(ServeUntil([&] { return !player.Active() && player.MediaProps().Count() == 0; }));
    QMouseEvent rightClick(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
    QApplication::sendEvent(window.statusBar(), &rightClick);
    EXPECT_EQ(window.Video().VideoHeight(), 120);
    check("the size asked again of a player that has ended");
}

// The floating window at the smallest size it allows: the sync column, the speed choice and the
// player buttons each lie whole inside the window, none over another, none squeezed below the
// size it needs to show its caption.
TEST_F(ViewLogVideoTest, TheFloatingWindowAtItsSmallestOverlapsNothing)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    Prompts.AnswerFile(QString::fromStdString(Clip));
    Action(window, "actAttachVideo")->trigger();
    Action(window, "actFloatVideo")->trigger();
    QWidget* floating = FloatingVideo();
    ASSERT_NE(floating, nullptr);
    EXPECT_GE(floating->minimumWidth(), 625);
    EXPECT_GE(floating->minimumHeight(), 100);
    floating->resize(1, 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(floating->size(), floating->minimumSize());

    std::vector<QWidget*> controls;
    for (const char* panel : {"panVideoButtons", "rgVideoSpeed", "panVCR"})
        for (QWidget* child : Find<QWidget>(*floating, panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->objectName() != "rgVideoSpeed" && child->isVisibleTo(floating))
                controls.push_back(child);
    ASSERT_GE(controls.size(), 14u);  // 3 sync buttons, 2 window buttons, 3 speeds, 4 player buttons, ...
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(floating, QPoint(0, 0)), w->size()); };
    const auto name = [](QWidget* w) {
        return (w->objectName().isEmpty() ? w->property("text").toString() : w->objectName()).toStdString();
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(name(controls[i]));
        EXPECT_TRUE(floating->rect().contains(place(controls[i])));
        EXPECT_GE(controls[i]->width(), controls[i]->minimumSizeHint().width());
        EXPECT_GE(controls[i]->height(), controls[i]->minimumSizeHint().height());
        for (size_t k = i + 1; k < controls.size(); ++k)
            EXPECT_FALSE(place(controls[i]).intersects(place(controls[k]))) << "over " << name(controls[k]);
    }
    Screenshot(*floating, "FloatingVideoAtItsMinimum");
}

// Backward steps 4 s back from where the video is, or heads: a second Back before the player has
// told its new place goes on from the first's, and Back right after a start from where that start
// heads. Before 4 s the player is asked for a time before the start and shows the start. The
// position label goes back with it, also while paused.
TEST_F(ViewLogVideoTest, BackwardStepsFourSecondsBack)
{
    const auto back = [](TfrmViewLog& w) { Find<QToolButton>(w, "btnBackward")->click(); };
    const struct {
        const char* name;
        double at;  // paused there
        std::function<void(TfrmViewLog&)> act;
        std::vector<std::string> seeks;  // of the latest run
        const char* shown;               // once paused again; nullptr: playing on
    } cases[] = {
        {"once", 2.5, back, {"pausing_keep seek -1.50 2"}, "0"},
        {"twice at once",
         10.0,
         [&](TfrmViewLog& w) {
             back(w);
             back(w);
         },
         {"pausing_keep seek +6.00 2", "pausing_keep seek +2.00 2"},
         "2"},
        {"right after Play at the clip's end",
         119.0,
         [&](TfrmViewLog& w) {
             Find<QToolButton>(w, "btnPlay")->click();
             ASSERT_TRUE(ServeUntil([&] { return !w.Video().Player().Active(); })) << Log(w);
             Find<QToolButton>(w, "btnPlay")->click();
             back(w);
         },
         {"pausing_keep seek -4.00 2"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmViewLog window({QString::fromStdString(RideWith(LongClip))});
        TMPlayer& player = window.Video().Player();
        ShowPausedAt(window, c.at);

        const qsizetype before = test::PlayerLog(player).size();
        c.act(window);
        // The seeks of the latest run since then.
        const QString log = test::PlayerLog(player);
        std::vector<std::string> seeks;
        for (const QString& line : log.mid(std::max(before, log.lastIndexOf("command line:"))).split('\n'))
            if (line.contains("seek "))
                seeks.push_back(line.toStdString());
        EXPECT_EQ(seeks, c.seeks) << Log(window);
        if (c.shown) {
            EXPECT_TRUE(ServeUntil([&] { return Find<QLabel>(window, "lblVideoPos")->text() == c.shown; }))
                << Log(window);
            EXPECT_TRUE(player.Paused());
        }
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

TEST_F(ViewLogVideoTest, TheVideoFloatsInItsOwnWindowAndDocksBack)
{
    {
        TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
        window.show();
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(window, "actAttachVideo")->trigger();
        QWidget* area = Find<QWidget>(window, "panTop");
        Action(window, "actFloatVideo")->trigger();
        ASSERT_NE(FloatingVideo(), nullptr);
        EXPECT_EQ(area->parentWidget(), FloatingVideo());
        EXPECT_TRUE(FloatingVideo()->isVisible());
        EXPECT_EQ(FloatingVideo()->windowTitle(), "ZKTView - " + QString::fromStdString(Clip));
        EXPECT_TRUE(SettingsIni->ReadBool("Main", "FloatVideo", false));
        for (const char* name : {"actShowVideo", "actDockVideo", "actGotoMain"})
            EXPECT_TRUE(Action(window, name)->isVisible()) << name;
        EXPECT_FALSE(Action(window, "actFloatVideo")->isVisible());
        Screenshot(*FloatingVideo(), "FloatingVideo");
        FloatingVideo()->resize(800, 200);
        Screenshot(*FloatingVideo(), "FloatingVideoWide");
        Screenshot(window, "ViewLogVideoFloating");

        // Closed, it comes back with "Goto video window".
        FloatingVideo()->close();
        EXPECT_FALSE(FloatingVideo()->isVisible());
        Action(window, "actShowVideo")->trigger();
        EXPECT_TRUE(FloatingVideo()->isVisible());

        Action(window, "actDockVideo")->trigger();
        EXPECT_EQ(FloatingVideo(), nullptr);
        EXPECT_EQ(area->parentWidget(), Find<QSplitter>(window, "Splitter1"));
        EXPECT_TRUE(area->isVisible());
        EXPECT_EQ(SettingsIni->ReadInteger("VideoForm", "Width", 0), 800);
        EXPECT_TRUE(Action(window, "actFloatVideo")->isVisible());

        // Closing while the video floats keeps that for the next start.
        Action(window, "actFloatVideo")->trigger();
        window.close();
        EXPECT_EQ(FloatingVideo(), nullptr);
        EXPECT_TRUE(SettingsIni->ReadBool("Main", "FloatVideo", false));
    }
    SettingsIni->WriteInteger("VideoForm", "Width", 700);
    SettingsIni->WriteInteger("VideoForm", "Height", 400);
    SettingsIni->WriteInteger("VideoForm", "Left", 30);
    SettingsIni->WriteInteger("VideoForm", "State", 1);
    TfrmViewLog window;
    ASSERT_NE(FloatingVideo(), nullptr);
    EXPECT_FALSE(FloatingVideo()->isVisible());  // no video yet
    EXPECT_FALSE(FloatingVideo()->isMinimized());
    EXPECT_EQ(FloatingVideo()->size(), QSize(700, 400));
    EXPECT_EQ(FloatingVideo()->geometry().x(), 30);
    EXPECT_FALSE(Action(window, "actFloatVideo")->isVisible());
    EXPECT_FALSE(Action(window, "actShowVideo")->isVisible());
}

// Regression: a cursor moved into another run's video while a video played was undone. The player
// let go for the next run's video answered a position request of the follow-up as it quit, and
// that answer, taken for one of the new video, put the cursor back into the first run, so that
// the new video was seeked to a time before its start. The move holds now, and the new video is
// seeked to the moment the cursor is at.
TEST_F(ViewLogVideoTest, ACursorMovedIntoAnotherRunsVideoWhileAVideoPlaysHolds)
{
    // Both runs synchronised at offset 0: video second t is second t of the run.
    TfrmViewLog window({QString::fromStdString(RidesWithTheirVideos(LongClip, {{1, 0, 0, 0}, {1, 0, 0, 0}}))});
    window.show();
    TMPlayer& player = window.Video().Player();
    Action(window, "actAllRuns")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; })) << test::PlayerLog(player).toStdString();
    const QString second = QString::fromStdString(window.Model().RunVideos[1]);
    TStripCursor& cursor = test::ChartOf(window)->Cursors(0);
    Find<QToolButton>(window, "btnPlay")->click();
    ASSERT_TRUE(ServeUntil([&] { return player.Position() > 0.5 && cursor.Index() > 200; }))
        << test::PlayerLog(player).toStdString();

    // An answer of the playing video on its way as the cursor moves into the second run, 1.2 s in.
    player.RequestTimePos();
    std::this_thread::sleep_for(300ms);
    const int32_t target = window.Model().Store->RunFirstSample(1) - window.View().FirstSample + 600;
    cursor.SetIndex(target);
    ASSERT_EQ(player.MediaAddr(), second);
    ASSERT_TRUE(ServeUntil([&] { return std::abs(player.Position() - 1.2) < 0.05 && !window.Video().SeekPending(); }))
        << "the new video at " << player.Position() << "\n"
        << test::PlayerLog(player).toStdString();
    test::ServeFor(300);
    EXPECT_NEAR(cursor.Index(), target, 1);
    EXPECT_TRUE(player.Paused());
}

// Regression: "Next run" asked for while the first run's player failed to open its video, before
// the viewer had read the failure, showed "Failed to open" with the second run's video's name and
// hid its player buttons, while that video played in the hidden panel.
TEST_F(ViewLogVideoTest, TheNextRunAskedForBeforeAFailureIsReadShowsItsVideo)
{
    const std::string ride = RidesWithTheirVideos(Clip);
    std::filesystem::remove(Dir.File("first.avi"));
    TfrmViewLog window({QString::fromStdString(ride)});
    window.show();
    TMPlayer& player = window.Video().Player();
    ASSERT_TRUE(player.Active());
    // The player fails and ends; no event runs meanwhile, so nothing it said has been read.
    const qint64 failing = PlayerProcess(window);
    for (int k = 0; k < 2000 && Running(failing); ++k)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(Running(failing));
    Action(window, "actNextRun")->trigger();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; })) << test::PlayerLog(player).toStdString();
    EXPECT_EQ(player.MediaAddr(), QString::fromStdString(window.Model().RunVideos[1]));
    EXPECT_FALSE(player.FailedOpen());
    EXPECT_EQ(Find<QLabel>(window, "panTopCaption")->text(), "");
    for (const char* name : {"panVideo", "panVCR", "rgVideoSpeed"})
        EXPECT_TRUE(Find<QWidget>(window, name)->isVisible()) << name;
    for (const char* name : {"actSync", "actUnSync", "actResync"})
        EXPECT_TRUE(Action(window, name)->isVisible()) << name;
}

// A player slow to tell the video's size (a large file on a slow disk, a busy machine): at the
// bound the area is laid out with what is known, the player in the room beside the button
// column, and the size told later lays the picture out at its aspect.
TEST_F(ViewLogVideoTest, ASizeToldAfterTheBoundLaysThePictureOutAtItsAspect)
{
    const test::TempDir home;
    const test::TSlowPlayer slow(home, 60);
    TfrmViewLog window({QString::fromStdString(RideWith(Clip))});
    window.show();
    ASSERT_TRUE(ServeUntil([&] { return !slow.Started().empty(); }));
    QTimer* bound = SizeWaitTimer(window, "Bound");
    ASSERT_NE(bound, nullptr);
    ASSERT_TRUE(bound->isActive());
    test::PassTimer(*bound);
    QWidget* video = Find<QWidget>(window, "panVideo");
    const int column = Find<QWidget>(window, "panVideoButtons")->geometry().right() + 1;
    EXPECT_EQ(window.Video().VideoHeight(), 0);
    EXPECT_EQ(video->x(), column);

    slow.GoOn();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }))
        << test::PlayerLog(window.Video().Player()).toStdString();
    EXPECT_EQ(window.Video().VideoWidth(), 160);
    EXPECT_EQ(window.Video().VideoHeight(), 120);
    EXPECT_DOUBLE_EQ(window.Video().VideoLength(), 3.0);
    EXPECT_LE(std::abs(video->width() * 3 - video->height() * 4), 4) << video->width() << "x" << video->height();
}

// What the user does while the player starts lets that start go at once: its player, which
// cannot answer a quit yet, is killed rather than asked to quit and awaited for a second, and its
// size is awaited no longer. A start that follows (Sound, the next run) awaits its own size and
// takes it.
TEST_F(ViewLogVideoTest, AStartLetGoIsKilledAndTheStartAfterItTakesItsSize)
{
    const std::string ride = RidesWithTheirVideos(Clip);
    const std::string plain = WriteRides("plain.ZKTog");
    const struct {
        const char* name;
        std::function<void(TfrmViewLog&)> act;
        int next;  // the run whose video plays next; -1: none
    } cases[] = {
        {"Sound", [](TfrmViewLog& w) { Find<QToolButton>(w, "btnSound")->click(); }, 0},
        {"the next run", [](TfrmViewLog& w) { Action(w, "actNextRun")->trigger(); }, 1},
        {"another log", [&](TfrmViewLog& w) { w.OpenLogFile(QString::fromStdString(plain)); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir home;
        const test::TSlowPlayer slow(home, 60);
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        TMPlayer& player = window.Video().Player();
        ASSERT_TRUE(ServeUntil([&] { return !slow.Started().empty(); }));
        const qint64 first = slow.Started().front();

        c.act(window);
        EXPECT_FALSE(test::QuitSent(player)) << "the starting player was asked to quit";
        EXPECT_EQ(SizeWaitTimer(window, "Look")->isActive(), c.next >= 0) << "the size awaited";
        EXPECT_TRUE(ServeUntil([&] { return !Running(first); })) << "the start let go still runs";
        if (c.next < 0) {
            EXPECT_FALSE(player.Active());
            continue;
        }
        slow.GoOn();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; }))
            << test::PlayerLog(player).toStdString();
        EXPECT_EQ(player.MediaAddr(), QString::fromStdString(window.Model().RunVideos[c.next]));
        EXPECT_TRUE(player.Active());
        EXPECT_EQ(test::PlayerLog(player).contains(" -nosound "), c.name == std::string("Sound"));
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: once a clip had played to its end, a click on the track bar showed the player
// control's "not active" error twice (a drag three times), and a speed once. A speed and the sound
// chosen then are kept for the next start; the track bar starts the player again on the moment
// chosen, paused, with one move as with a drag.
TEST_F(ViewLogVideoTest, AfterAClipsEndTheSpeedIsKeptAndTheTrackBarShowsItsMoment)
{
    const std::string ride = WriteRides("ride.ZKTog");
    for (const std::initializer_list<int> moves : {std::initializer_list<int>{50}, {20, 35, 50}}) {
        SCOPED_TRACE(std::to_string(moves.size()) + " moves");
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        TMPlayer& player = window.Video().Player();
        Prompts.AnswerFile(QString::fromStdString(Clip));
        Action(window, "actAttachVideo")->trigger();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoLength() > 0; })) << Log(window);
        Find<QToolButton>(window, "btnPlay")->click();
        ASSERT_TRUE(ServeUntil([&] { return !player.Active(); })) << Log(window);
        ASSERT_FALSE(player.EndedUnexpectedly()) << Log(window);

        for (const char* speed : {"Fast (x3)", "Normal", "Slow (1/3)"})
            Speed(window, speed)->click();
        EXPECT_TRUE(Speed(window, "Slow (1/3)")->isChecked());
        Find<QToolButton>(window, "btnSound")->click();
        test::ServeFor(100);
        EXPECT_FALSE(player.Active()) << "the clip started again";
        MoveTrackBar(window, moves);
        EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front().toStdString();
        ASSERT_TRUE(player.Active());
        EXPECT_TRUE(LastCommandLine(window).contains(" -nosound ")) << Log(window);
        ASSERT_TRUE(PlayerAt(window, 1.5)) << Log(window);
        EXPECT_EQ(Find<QLabel>(window, "lblVideoPos")->text(), "1.5");
        EXPECT_EQ(Find<QSlider>(window, "tbVideo")->value(), 50);
        EXPECT_DOUBLE_EQ(AnsweredSpeed(window), 0.33);
        ExpectStaysAt(window, 1.5);
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// A speed chosen while no player ran is applied by the first player button at the next video, in
// the state the button chose: a frame step goes one frame on and stays paused.
TEST_F(ViewLogVideoTest, ASpeedChosenWithoutAPlayerIsAppliedByTheNextButtonAsItChose)
{
    TfrmViewLog window({QString::fromStdString(RidesWithTheirVideos(Clip))});
    window.show();
    TMPlayer& player = window.Video().Player();
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoLength() > 0; })) << Log(window);
    Find<QToolButton>(window, "btnPlay")->click();
    ASSERT_TRUE(ServeUntil([&] { return !player.Active(); })) << Log(window);
    Speed(window, "Slow (1/3)")->click();
    Action(window, "actNextRun")->trigger();
    ASSERT_EQ(player.MediaAddr(), QString::fromStdString(window.Model().RunVideos[1]));
    ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; })) << Log(window);

    const double before = AnsweredPosition(window);
    Find<QToolButton>(window, "btnForward")->click();
    ASSERT_TRUE(ServeUntil([&] { return player.Speed() == 0.33; })) << Log(window);
    EXPECT_TRUE(player.Paused());
    // One frame on (the clip has 10 a second), and no further.
    test::ServeFor(300);
    const double stepped = AnsweredPosition(window);
    EXPECT_NEAR(stepped, before + 0.1, 0.05) << Log(window);
    test::ServeFor(600);
    EXPECT_NEAR(AnsweredPosition(window), stepped, 0.01) << Log(window);
    EXPECT_TRUE(Prompts.Messages().empty());
}

// A player started again by the player buttons or the track bar takes the video's size as it
// tells it: here the first run played to its end before it told any.
TEST_F(ViewLogVideoTest, APlayerStartedAgainTakesTheSizeItTells)
{
    const std::string folder = Dir.File("player");
    std::filesystem::create_directory(folder);
    const std::string played = Dir.File("played");
    const std::string real = QStandardPaths::findExecutable("mplayer").toStdString();
    ASSERT_FALSE(real.empty());
    test::WriteFakePlayer(folder, "if [ -e '" + played + "' ]; then exec '" + real + "' \"$@\"; fi\ntouch '" + played
                                      + "'\nprintf 'Starting playback...\\nID_EXIT=EOF\\n'");
    const test::TEnvironmentOverride path("PATH", test::PathWithFirst(folder));
    const struct {
        const char* name;
        std::function<void(TfrmViewLog&)> start;
    } cases[] = {
        {"Play", [](TfrmViewLog& w) { Find<QToolButton>(w, "btnPlay")->click(); }},
        {"the track bar", [](TfrmViewLog& w) { MoveTrackBar(w, {50}); }},
    };
    const std::string ride = RideWith(Clip);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(played);
        TfrmViewLog window({QString::fromStdString(ride)});
        TMPlayer& player = window.Video().Player();
        window.show();
        // Played, and its size wait answered: nothing awaits the next start's size but its own wait.
        ASSERT_TRUE(ServeUntil([&] {
            return std::filesystem::exists(played) && !player.Active() && !SizeWaitTimer(window, "Look")->isActive();
        })) << Log(window);
        ASSERT_EQ(window.Video().VideoHeight(), 0);

        c.start(window);
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; })) << Log(window);
        EXPECT_EQ(window.Video().VideoWidth(), 160);
        EXPECT_EQ(window.Video().VideoHeight(), 120);
        QWidget* video = Find<QWidget>(window, "panVideo");
        EXPECT_LE(std::abs(video->width() * 3 - video->height() * 4), 4) << video->width() << "x" << video->height();
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: Sound while a clip played started it again at 0 and at normal speed: the position
// and the synchronised cursor jumped back, and the speed choice still showed Slow. So did a second
// Sound during the restart of the first, before the new player had told where it was. The player
// started again goes on where it was, in its pause state, at the chosen speed.
TEST_F(ViewLogVideoTest, SoundGoesOnWhereTheVideoWasInItsPauseStateAndSpeed)
{
    // Both runs synchronised at offset 0: video second t is second t of the run.
    const std::string ride = RidesWithTheirVideos(LongClip, {{1, 0, 0, 0}, {1, 0, 0, 0}});
    const struct {
        const char* name;
        bool playing;
        int clicks;  // of Sound, one right after the other
    } cases[] = {{"playing", true, 1}, {"paused", false, 1}, {"playing, twice", true, 2}, {"paused, twice", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool playing = c.playing;
        TfrmViewLog window({QString::fromStdString(ride)});
        window.show();
        TMPlayer& player = window.Video().Player();
        TStripCursor& cursor = test::ChartOf(window)->Cursors(0);
        QLabel* shown = Find<QLabel>(window, "lblVideoPos");
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoHeight() > 0; })) << Log(window);
        Speed(window, "Slow (1/3)")->click();
        Find<QToolButton>(window, "btnPlay")->click();
        ASSERT_TRUE(ServeUntil([&] { return player.Position() > 0.8 && cursor.Index() > 300; })) << Log(window);
        if (!playing) {
            Find<QToolButton>(window, "btnPause")->click();
            test::ServeFor(300);
            AnsweredPosition(window);
        }
        const double before = player.Position();
        const int32_t cursorBefore = cursor.Index();
        const qint64 process = PlayerProcess(window);

        for (int k = 0; k < c.clicks; ++k)
            Find<QToolButton>(window, "btnSound")->click();
        ASSERT_TRUE(player.Active());
        EXPECT_NE(PlayerProcess(window), process);
        EXPECT_EQ(LastCommandLine(window).contains(" -nosound "), c.clicks == 1);
        // What the user sees never goes back: the position shown, the cursor.
        double leastShown = before;
        int32_t leastCursor = cursorBefore;
        const auto goneOn = [&] {
            leastShown = std::min(leastShown, shown->text().toDouble());
            leastCursor = std::min(leastCursor, cursor.Index());
            return player.Speed() == 0.33 && (!playing || player.Position() > before + 0.3);
        };
        ASSERT_TRUE(ServeUntil(goneOn)) << "at " << player.Position() << " from " << before << "\n" << Log(window);
        if (!playing) {
            test::ServeFor(600);
            EXPECT_NEAR(AnsweredPosition(window), before, 0.05);
        }
        EXPECT_GE(leastShown, before - 0.05);
        EXPECT_GE(leastCursor, cursorBefore - 25) << "of " << cursorBefore;
        EXPECT_EQ(player.Paused(), !playing);
        EXPECT_TRUE(Speed(window, "Slow (1/3)")->isChecked());
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: a log that could not be opened (moved away, a folder, a path through a file) left
// the log shown, but its video stopped: the picture gone, Play from the start. The video stays
// as it was.
TEST_F(ViewLogVideoTest, ALogThatCannotBeOpenedLeavesTheVideoAsItWas)
{
    const std::string ride = WriteRides("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(ride)});
    AttachClipAt(window, 2.7);
    Action(window, "actFileSave")->trigger();  // nothing left to ask about
    TMPlayer& player = window.Video().Player();
    const qint64 process = PlayerProcess(window);
    const std::string file = Dir.File("notes.txt");
    test::WriteFileBytes(file, "Rebound 3 clicks.\n");
    for (const std::string& path : {Dir.File("moved.ZKTog"), Dir.Path(), file + "/ride.ZKTog"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(window.OpenLogFile(QString::fromStdString(path)), Exception);
        EXPECT_EQ(window.Model().FileName, ride);
        EXPECT_TRUE(player.Active());
        EXPECT_EQ(PlayerProcess(window), process);
        EXPECT_EQ(player.MediaAddr(), QString::fromStdString(Clip));
        EXPECT_TRUE(Find<QWidget>(window, "panVideo")->isVisible());
        EXPECT_EQ(Find<QLabel>(window, "lblVideoPos")->text(), "2.7");
    }
    ExpectStaysAt(window, 2.7);
}

// A file without picture (a sound) has told all it will of its size once it plays: the looks stop,
// and the player keeps to the room beside the button column. A player that plays, with a picture
// or without, its size told or still to come, is asked to quit when it stops, not killed.
TEST_F(ViewLogVideoTest, APlayingPlayerIsAskedToQuitAndASoundStopsTheLooks)
{
    const std::string plain = WriteRides("plain.ZKTog");
    const std::string slowToTell = Dir.File("slow-to-tell");
    std::filesystem::create_directory(slowToTell);
    test::WriteFakePlayer(slowToTell,
                          "echo 'Starting playback...'\n"
                          "while read -r line; do case \"$line\" in *quit*) exit 0 ;; esac; done");
    const struct {
        const char* name;
        std::string video;
        std::string player;  // a folder with a stand-in for the player; empty: the real one
        bool told;           // all of the size is told
        int height;
    } cases[] = {
        {"a clip", Clip, "", true, 120},
        {"a sound", Sound, "", true, 0},
        {"a clip whose size is still to come", Clip, slowToTell, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test::TEnvironmentOverride> path;
        if (!c.player.empty())
            path.emplace("PATH", test::PathWithFirst(c.player));
        TfrmViewLog window({QString::fromStdString(RideWith(c.video))});
        window.show();
        TMPlayer& player = window.Video().Player();
        ASSERT_TRUE(ServeUntil([&] { return player.PlaybackStarted(); })) << Log(window);
        ASSERT_TRUE(ServeUntil([&] { return SizeWaitTimer(window, "Look")->isActive() != c.told; })) << Log(window);
        EXPECT_TRUE(player.Active());
        EXPECT_EQ(window.Video().VideoHeight(), c.height);
        if (c.height == 0) {
            EXPECT_EQ(Find<QWidget>(window, "panVideo")->x(),
                      Find<QWidget>(window, "panVideoButtons")->geometry().right() + 1);
        }

        const qint64 process = PlayerProcess(window);
        window.OpenLogFile(QString::fromStdString(plain));
        EXPECT_TRUE(test::QuitSent(player)) << Log(window);
        EXPECT_FALSE(player.Active());
        EXPECT_TRUE(ServeUntil([&] { return !Running(process); }));
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: a speed chosen before any Play played the clip on (as a speed choice does), but the
// position label, the track bar and a synchronised cursor stood still: only the player buttons
// started following the position. Whatever makes the clip play, they follow it.
TEST_F(ViewLogVideoTest, ASpeedChosenBeforeAnyPlayPlaysTheClipAndThePositionFollows)
{
    const struct {
        const char* name;
        std::function<std::string()> ride;
        bool synced;
    } cases[] = {
        // Both runs synchronised at offset 0: video second t is second t of the run.
        {"a clip",
         [&] {
             return RidesWithTheirVideos(LongClip, {{1, 0, 0, 0}, {1, 0, 0, 0}});
         },
         true},
        {"a sound", [&] { return RideWith(Sound); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmViewLog window({QString::fromStdString(c.ride())});
        window.show();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoLength() > 0; })) << Log(window);
        auto* bar = Find<QSlider>(window, "tbVideo");
        TStripCursor& cursor = test::ChartOf(window)->Cursors(0);
        const int32_t cursorBefore = cursor.Index();

        Speed(window, "Fast (x3)")->click();
        EXPECT_TRUE(ServeUntil([&] {
            return Shown(window) >= 3.0 && bar->value() >= 2 && (!c.synced || cursor.Index() >= 1000);
        })) << "shown "
            << Shown(window) << ", track bar " << bar->value() << ", cursor " << cursor.Index() << " from "
            << cursorBefore << "\n"
            << Log(window);
        EXPECT_DOUBLE_EQ(AnsweredSpeed(window), 3.0);
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: a speed chosen while a start was under way was lost: the start had asked for the
// speed shown before, and the new choice was taken for the speed the player already had, as the
// player had not answered yet. So were two choices on a running player within a few
// milliseconds. The player ends at the speed shown, whenever the clicks come.
TEST_F(ViewLogVideoTest, ThePlayerEndsAtTheSpeedShownWheneverTheClicksCome)
{
    const auto click = [](const char* button) {
        return [button](TfrmViewLog& w) { Find<QToolButton>(w, button)->click(); };
    };
    const auto playOn = [](TfrmViewLog& w) {
        Find<QToolButton>(w, "btnPlay")->click();
        ASSERT_TRUE(ServeUntil([&] { return w.Video().Player().Position() > 0.3; })) << Log(w);
    };
    const struct {
        const char* name;
        std::string video;
        std::function<void(TfrmViewLog&)> before;
        std::function<void(TfrmViewLog&)> start;  // a start under way once it returns, or nothing
        std::vector<const char*> speeds;          // chosen right after it, one after the other
    } cases[] = {
        {"Normal during the restart of Sound",
         LongClip,
         [&](TfrmViewLog& w) {
             Speed(w, "Slow (1/3)")->click();
             playOn(w);
         },
         click("btnSound"),
         {"Normal"}},
        {"Normal during a start after the clip's end",
         Clip,
         [&](TfrmViewLog& w) {
             Find<QToolButton>(w, "btnPlay")->click();
             ASSERT_TRUE(ServeUntil([&] { return !w.Video().Player().Active(); })) << Log(w);
             Speed(w, "Slow (1/3)")->click();
         },
         click("btnPlay"),
         {"Normal"}},
        {"Fast, then Normal on a running player", LongClip, playOn, [](TfrmViewLog&) {}, {"Fast (x3)", "Normal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmViewLog window({QString::fromStdString(RideWith(c.video))});
        window.show();
        ASSERT_TRUE(ServeUntil([&] { return window.Video().VideoLength() > 0; })) << Log(window);
        c.before(window);
        c.start(window);
        for (const char* speed : c.speeds)
            Speed(window, speed)->click();
        ASSERT_TRUE(window.Video().Player().Active());
        EXPECT_DOUBLE_EQ(AnsweredSpeed(window), 1.0);
        EXPECT_TRUE(Speed(window, "Normal")->isChecked());
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// Regression: Sound turned off on a sound file said "Failed to open" and hid the player buttons,
// Sound among them: without its sound the player finds nothing to play in it and ends before it
// plays. The file opens all the same; with the sound off it plays muted, and turning the sound on
// again plays it with its sound. Also for a sound file whose run is shown as the sound goes off.
TEST_F(ViewLogVideoTest, ASoundFileWithTheSoundOffPlaysMutedAndTheSoundComesBack)
{
    const std::string ride = RideWith(Sound);
    for (const bool offBeforeShown : {false, true}) {
        SCOPED_TRACE(offBeforeShown ? "off as its run is shown" : "off while it plays");
        TfrmViewLog window({QString::fromStdString(ride)});
        TMPlayer& player = window.Video().Player();
        auto* sound = Find<QToolButton>(window, "btnSound");
        if (offBeforeShown)
            sound->click();
        window.show();
        ASSERT_TRUE(ServeUntil([&] { return player.PlaysWithoutPicture(); })) << Log(window);
        Find<QToolButton>(window, "btnPlay")->click();
        ASSERT_TRUE(ServeUntil([&] { return Shown(window) > 0.5; })) << Log(window);
        if (!offBeforeShown) {
            sound->click();
            // Known to have no picture, it starts muted at once.
            EXPECT_TRUE(LastCommandLine(window).contains(" -ao null ")) << Log(window);
        }
        // Muted, the file goes on playing, from where it was; nothing says it failed.
        const double muted = Shown(window);
        ASSERT_TRUE(ServeUntil([&] { return Shown(window) > muted + 0.5 && player.Active(); })) << Log(window);
        EXPECT_FALSE(sound->isChecked());
        EXPECT_FALSE(player.FailedOpen());
        EXPECT_EQ(Find<QLabel>(window, "panTopCaption")->text(), "");
        for (const char* name : {"panVCR", "btnSound", "rgVideoSpeed"})
            EXPECT_TRUE(Find<QWidget>(window, name)->isVisible()) << name;
        EXPECT_TRUE(sound->isEnabled());

        const qint64 mutedProcess = PlayerProcess(window);
        sound->click();
        EXPECT_NE(PlayerProcess(window), mutedProcess);
        const double on = Shown(window);
        ASSERT_TRUE(ServeUntil([&] { return Shown(window) > on + 0.5 && player.Active(); })) << Log(window);
        EXPECT_GE(on, muted);
        EXPECT_FALSE(LastCommandLine(window).contains(" -nosound ")) << Log(window);
        EXPECT_FALSE(LastCommandLine(window).contains("-ao null")) << Log(window);
        EXPECT_TRUE(Prompts.Messages().empty());
    }
}

// A sound in which the player finds nothing to play, muted too, is started muted once, not again
// and again.
TEST_F(ViewLogVideoTest, ASoundThatPlaysNoBetterMutedIsStartedMutedOnce)
{
    const std::string folder = Dir.File("player");
    std::filesystem::create_directory(folder);
    const std::string starts = Dir.File("starts");
    test::WriteFakePlayer(folder,
                          "echo start >> '" + starts + "'\nprintf 'ID_AUDIO_ID=0\\nNo stream found.\\nID_EXIT=EOF\\n'");
    const test::TEnvironmentOverride path("PATH", test::PathWithFirst(folder));
    TfrmViewLog window({QString::fromStdString(RideWith(Sound))});
    window.show();
    TMPlayer& player = window.Video().Player();
    const auto started = [&] { return QString::fromStdString(test::ReadFileBytes(starts)).count("start"); };
    ASSERT_TRUE(ServeUntil([&] { return started() == 1 && !player.Active(); })) << Log(window);
    Find<QToolButton>(window, "btnSound")->click();
    Find<QToolButton>(window, "btnPlay")->click();
    ASSERT_TRUE(ServeUntil([&] { return started() >= 3 && !player.Active(); })) << Log(window);
    test::ServeFor(1000);
    EXPECT_EQ(started(), 3) << Log(window);
    EXPECT_FALSE(player.Active());
    EXPECT_FALSE(player.FailedOpen());
    EXPECT_TRUE(Prompts.Messages().empty());
}

// Regression: Back after a clip had played to its end went back to the start, not 4 s before the
// end: the position of a player that has gone read 0. After the end the position is the end the
// label shows.
TEST_F(ViewLogVideoTest, BackAfterTheEndGoesFourSecondsBackFromTheEnd)
{
    TfrmViewLog window({QString::fromStdString(RideWith(LongClip))});
    TMPlayer& player = window.Video().Player();
    ShowPausedAt(window, 118.0);
    Find<QToolButton>(window, "btnPlay")->click();
    ASSERT_TRUE(ServeUntil([&] { return !player.Active(); })) << Log(window);
    const double end = Shown(window);
    ASSERT_GT(end, 119.0) << Log(window);

    Find<QToolButton>(window, "btnBackward")->click();
    Find<QToolButton>(window, "btnPause")->click();
    ASSERT_TRUE(player.Active());
    EXPECT_TRUE(test::PlayerLog(player).contains("pausing_keep seek " + FormatNumber(u'.', end - 4.0) + " 2"))
        << Log(window);
    EXPECT_NEAR(AnsweredPosition(window), end - 4.0, 0.5) << Log(window);
    EXPECT_TRUE(Prompts.Messages().empty());
}

// Runs that share one clip keep its player from one run to the next, where it was: only another
// file starts the player again.
TEST_F(ViewLogVideoTest, RunsThatShareAClipKeepItsPlayerWhereItWas)
{
    TfrmViewLog window({QString::fromStdString(RideWith(LongClip))});
    TMPlayer& player = window.Video().Player();
    ShowPausedAt(window, 0.9);
    const qint64 process = PlayerProcess(window);

    Action(window, "actNextRun")->trigger();
    ASSERT_EQ(window.View().RunCode, 1);
    EXPECT_TRUE(player.Active());
    EXPECT_EQ(PlayerProcess(window), process);
    EXPECT_EQ(Find<QLabel>(window, "lblVideoPos")->text(), "0.9");
    EXPECT_NEAR(AnsweredPosition(window), 0.9, 0.01) << Log(window);
}

}  // namespace
}  // namespace zkt
