#include "ViewLogForm.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "AppErrorBox.h"
#include "ChartOf.h"
#include "DataPanel.h"
#include "ECMSChart.h"
#include "EndedProcess.h"
#include "EnvironmentOverride.h"
#include "FormsTestSupport.h"
#include "KvGlobals.h"
#include "LinkFrames.h"
#include "LogFileBuilder.h"
#include "Prompter.h"
#include "RunDisplay.h"
#include "StripChannel.h"
#include "StripCursor.h"
#include "TempDir.h"
#include "ViewLogWindowFixture.h"
#include "ViewerIcons.h"
#include "ViewerTestLogs.h"
#include "mplayer_lib.h"

namespace zkt {
namespace {

using test::TBytes;

// Runs of riding at 500 samples per second: session 0 holds three runs of 12 s, the second with
// a front-wheel lock and a hard landing; an hour later session 1 holds one run.
std::vector<TLogSample> RidingLog()
{
    std::vector<TLogSample> samples;
    auto add = [&](uint32_t firstTick, uint32_t count, double kmh) {
        const std::vector<TLogSample> part = test::RidingSamples(firstTick, count, kmh);
        samples.insert(samples.end(), part.begin(), part.end());
    };
    add(1000, 6000, 20);
    add(8000, 6000, 25);
    add(15000, 6000, 18);
    add(21000 + 1800000, 6000, 22);
    // The second run: the front wheel stands for a second, the fork bottoms out.
    for (size_t i = 8500; i < 9000; ++i) {
        samples[i].FrontPulses = samples[8500].FrontPulses;
        samples[i].FrontPulseTime = samples[8500].FrontPulseTime;
    }
    const test::TModel7Setup setup;
    for (size_t i = 10000; i < 10200; ++i)
        samples[i].Analog[0] = test::FrontTravelRaw(setup, 0.95 * setup.FrontTravel);
    return samples;
}

TBytes RidingFile() { return test::ToolFile(RidingLog()); }

// The riding log with the chart layout of these display items, in a version-11 header.
TBytes RidingFileShowing(const std::vector<TBytes>& items)
{
    TBytes bytes = TBytes().U16(11).U16(static_cast<uint16_t>(items.size()));
    for (const TBytes& item : items)
        bytes.Raw(item);
    return bytes.U16(0).Raw(RidingFile().Str().substr(4));
}

using test::ProcessEventsUntil;

class ViewLogFormTest : public test::ViewLogWindowTest {
protected:
    std::string WriteLog(const std::string& name, const TBytes& bytes = RidingFile())
    {
        const std::string path = Dir.File(name);
        test::WriteFileBytes(path, bytes.Str());
        return path;
    }
    static QString Text(QWidget& window, const char* name) { return Find<QLabel>(window, name)->text(); }
    // What the data panel shows, its captions, values, cursor time and event lists, one text a
    // line in the order of its widgets.
    static QString PanelTexts(QWidget& window)
    {
        QStringList texts;
        for (QWidget* widget : Find<QWidget>(window, "panData")->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << widget->objectName() + ": " + label->text();
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                texts << widget->objectName() + ": " + button->text();
            else if (auto* memo = qobject_cast<QTextEdit*>(widget))
                texts << widget->objectName() + ": " + memo->toPlainText();
        }
        return texts.join('\n');
    }

    // A link block name of this test's own.
    static std::string LinkName(const std::string& what)
    {
        return "/zkt-viewer-test-" + what + "-" + std::to_string(::getpid());
    }
    // Sends the messages (dwData, bytes) to the viewer one by one as the tool does, on a thread of
    // their own while this thread serves the viewer; how many of them were answered.
    static int ToolSends(uint32_t viewer, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& messages)
    {
        std::atomic<int> answered = 0;
        std::atomic<bool> done = false;
        std::thread tool([&] {
            for (const auto& [dwData, bytes] : messages)
                answered += SendCopyData(viewer, dwData, bytes);
            done = true;
        });
        EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
        tool.join();
        return answered;
    }
    static std::vector<uint8_t> SampleBytes(const std::vector<TLogSample>& samples)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        return {bytes, bytes + samples.size() * sizeof(TLogSample)};
    }
    // The link block as the tool makes it, with this test as the tool.
    static std::unique_ptr<TViewerLinkBlock> ToolsBlock(const std::string& name)
    {
        std::unique_ptr<TViewerLinkBlock> block = TViewerLinkBlock::Create(name);
        if (block)
            block->SetToolWindow(OwnEndpointId());
        return block;
    }
};

TEST_F(ViewLogFormTest, FirstStartIsCentredWithEightEmptyHistoryEntries)
{
    TfrmViewLog window;
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2");
    EXPECT_EQ(window.Model().History, std::vector<std::string>(8));
    EXPECT_FALSE(Action(window, "actFileSave")->isEnabled());
    EXPECT_FALSE(Action(window, "actAllRuns")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(window, "panTop")->isVisibleTo(&window));
    EXPECT_EQ(Action(window, "actFileOpen")->toolTip(), "Open");
    EXPECT_EQ(Action(window, "actFileOpen")->statusTip(), "Opens an existing file");
    Screenshot(window, "ViewLogEmpty");
}

// Regression: the histogram button showed an information sign, the new-channel button a new
// folder, the notes and configure buttons file icons: pictures of other things.
TEST_F(ViewLogFormTest, ToolsShowPicturesOfWhatTheyDo)
{
    TfrmViewLog window;
    const std::pair<const char*, const char*> tools[] = {
        {"actConfig", "configure"},    {"actNewChart", "newchart"},       {"actHistograms", "histograms"},
        {"actShowNotes", "notes"},     {"actAttachVideo", "attachvideo"}, {"actShowVideo", "showvideo"},
        {"actDockVideo", "dockvideo"}, {"actFloatVideo", "floatvideo"},   {"actAllRuns", "allruns"}};
    std::vector<QImage> pictures;
    for (const auto& [action, picture] : tools) {
        const QImage shown = Action(window, action)->icon().pixmap(24, 24).toImage();
        const QImage drawn = ViewerIcon(picture).pixmap(24, 24).toImage();
        ASSERT_FALSE(drawn.isNull()) << picture;
        EXPECT_TRUE(shown == drawn) << action;
        for (const QImage& other : pictures)
            EXPECT_FALSE(other == drawn) << picture << " looks like another tool's picture";
        pictures.push_back(drawn);
    }
    Screenshot(window, "ViewLogToolBar");
}

TEST_F(ViewLogFormTest, CommandLineFileShowsItsFirstRunWithEvents)
{
    const std::string path = WriteLog("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(path), "ignored"});
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2 - ride.ZKTog");
    EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromStdString(path));
    EXPECT_EQ(test::ChartOf(window)->ChannelCount(), 4);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 6000);
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), 0);
    EXPECT_EQ(Text(window, "lblRunNb"), "Run\n1/3");
    EXPECT_EQ(Text(window, "lblSessionNb"), "Session\n1/2");
    EXPECT_TRUE(Text(window, "lblRunStartTime").startsWith("  Run start time\n  + "));
    EXPECT_TRUE(Text(window, "lblFrontSpeed").endsWith(" km/h"));
    EXPECT_FALSE(Action(window, "actPreviousSession")->isEnabled());
    EXPECT_TRUE(Action(window, "actNextSession")->isEnabled());
    EXPECT_TRUE(Action(window, "actAllRuns")->isEnabled());
    EXPECT_TRUE(Action(window, "actShowNotes")->isEnabled());
    EXPECT_EQ(window.Model().History[0], path);

    // The second run holds the lock and the landing.
    Action(window, "actNextRun")->trigger();
    EXPECT_EQ(Text(window, "lblRunNb"), "Run\n2/3");
    EXPECT_EQ(window.View().FirstSample, 6000);
    EXPECT_GE(window.View().Events.FrontLocks.size(), 1u);
    EXPECT_EQ(window.View().Events.FrontBottoms.size(), 1u);
    EXPECT_EQ(Text(window, "lblFrontBottom"), "Front (1 times)");
    EXPECT_FALSE(Find<QTextEdit>(window, "memoFrontBottom")->toPlainText().isEmpty());
    const TChannelHighlights& highlights = test::ChartOf(window)->Channels(0)->Highlights();
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0].StartIndex, 4000);
    Screenshot(window, "ViewLogRun");
    window.resize(760, 560);
    Screenshot(window, "ViewLogSmall");
}

// Regression: the start times read "14 Dec 2026 13:45:41 UTC", naming a zone the logger's clock
// does not know.
TEST_F(ViewLogFormTest, StartTimesCarryNoTimeZoneName)
{
    // The first session ends at noon: the clock was set at the last sample of its third run.
    const std::vector<TLogSample> samples = RidingLog();
    const TBytes file = TBytes()
                            .U16(10)
                            .U16(0)
                            .Raw(test::LogDataBlock(2, samples, test::kDownloadTime))
                            .Raw(test::Model7ConfigStream())
                            .Raw(test::RunNotesBlock(samples[3 * 6000 - 1].Tick, 46000.5, {}));
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog", file))});
    const QString zone = QDateTime(QDate(2025, 12, 8), QTime(12, 0)).timeZoneAbbreviation();
    for (const char* name : {"lblSessionStart", "lblRunStartTime"}) {
        const QString text = Text(window, name);
        EXPECT_FALSE(text.contains(zone)) << text.toStdString();
        EXPECT_TRUE(text.contains(':')) << text.toStdString();  // a time, not "Unknown" or an offset
        EXPECT_FALSE(text.endsWith(' ')) << "a blank left where the zone was";
    }
}

TEST_F(ViewLogFormTest, RunsSessionsAndTheAllRunsSwitch)
{
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    Action(window, "actNextSession")->trigger();
    EXPECT_EQ(window.View().RunCode, 3);
    EXPECT_EQ(Text(window, "lblSessionNb"), "Session\n2/2");
    EXPECT_FALSE(Action(window, "actNextSession")->isEnabled());
    EXPECT_FALSE(Action(window, "actNextRun")->isEnabled());

    // Single-run view crosses session borders backwards.
    Action(window, "actPreviousRun")->trigger();
    EXPECT_EQ(window.View().RunCode, 2);

    // Session view of the cursor's run, and back to the run under the cursor.
    Action(window, "actAllRuns")->trigger();
    EXPECT_EQ(window.View().RunCode, -1);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 18000);
    Action(window, "actNextRun")->trigger();
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), 6000);
    Action(window, "actAllRuns")->trigger();
    EXPECT_EQ(window.View().RunCode, 1);
    Screenshot(window, "ViewLogSecondRun");
}

TEST_F(ViewLogFormTest, ArrowKeysStepTheCursorWhileTheTimeButtonHasTheFocus)
{
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    window.show();
    auto* button = Find<QPushButton>(window, "btnTimePos");
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(button, &event);
    };
    press(Qt::Key_Right);
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), 1);
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), 11);
    press(Qt::Key_Left, Qt::ControlModifier);
    press(Qt::Key_Left, Qt::ControlModifier);  // beyond the start: no move
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), 1);
    EXPECT_EQ(button->text(), QString::fromStdString(FormatTimeSpan(2, 0.002)));
}

TEST_F(ViewLogFormTest, DataPanelSlidesOutAndDocks)
{
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    window.show();
    QWidget* panel = Find<QWidget>(window, "panData");
    const int clientWidth = panel->parentWidget()->width();
    EXPECT_EQ(panel->x(), clientWidth - 6);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(panel, &enter);
    EXPECT_TRUE(ProcessEventsUntil([&] { return panel->x() == clientWidth - panel->width(); }));
    EXPECT_TRUE(Find<TDataPanel>(window, "panData")->SlidOut());
    Screenshot(window, "ViewLogDataPanel");
    QApplication::sendEvent(test::ChartOf(window), &enter);
    EXPECT_TRUE(ProcessEventsUntil([&] { return panel->x() == clientWidth - 6; }));

    Action(window, "actViewData")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Action(window, "actHideData")->isVisible());
    EXPECT_LE(test::ChartOf(window)->geometry().right(), clientWidth - panel->width());
    Screenshot(window, "ViewLogDocked");
    window.close();
    EXPECT_TRUE(SettingsIni->ReadBool("Main", "DataPanel", false));
}

TEST_F(ViewLogFormTest, ALogWithoutRunsShowsNothingAndItsActionsDoNothing)
{
    TfrmViewLog window(
        {QString::fromStdString(WriteLog("short.ZKTog", test::ToolFile(test::RidingSamples(0, 100, 10))))});
    window.show();
    EXPECT_EQ(window.Model().Store->RunCount(), 0);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 0);
    EXPECT_EQ(test::ChartOf(window)->ChannelCount(), 4);
    EXPECT_FALSE(Action(window, "actNextRun")->isEnabled());
    for (const char* name : {"actNextRun", "actPreviousRun", "actNextSession", "actPreviousSession", "actAllRuns"})
        Action(window, name)->trigger();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(Find<QPushButton>(window, "btnTimePos"), &right);
    test::ChartOf(window)->OnMouseMove(Qt::NoModifier, test::ChartOf(window)->PlotRect().Left + 10, 50);
    test::ChartOf(window)->OnClick();
    EXPECT_EQ(test::ChartOf(window)->XCount(), 0);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(ViewLogFormTest, AClickOnThePlotMovesTheCursorAndOneBesideItDoesNot)
{
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    window.show();
    const TRect plot = test::ChartOf(window)->PlotRect();
    test::ChartOf(window)->OnMouseMove(Qt::NoModifier, plot.Left + plot.Width() / 2, 50);
    test::ChartOf(window)->OnClick();
    const int32_t middle = test::ChartOf(window)->Cursors(0).Index();
    EXPECT_NEAR(middle, 3000, 60);
    test::ChartOf(window)->OnMouseMove(Qt::NoModifier, plot.Left - 5, 50);  // over the value scale
    test::ChartOf(window)->OnClick();
    test::ChartOf(window)->OnMouseMove(Qt::NoModifier, plot.Right, 50);  // over the axis buttons
    test::ChartOf(window)->OnClick();
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), middle);
}

TEST_F(ViewLogFormTest, InvertedSuspensionTurnsOnlyTheTravelAxes)
{
    SettingsIni->WriteBool("Config", "InvertedSuspension", true);
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    const TESCYAxis& front = test::ChartOf(window)->Channels(0)->Axis();
    const TESCYAxis& vertical = test::ChartOf(window)->Channels(2)->Axis();
    EXPECT_GT(front.Min(), front.Max());
    EXPECT_LT(vertical.Min(), vertical.Max());
}

TEST_F(ViewLogFormTest, RebuildingFromFiveChannelsToThreeKeepsTheLastThree)
{
    using test::DisplayItem;
    TfrmViewLog window({QString::fromStdString(WriteLog(
        "five.ZKTog", RidingFileShowing({DisplayItem(epFrontTravel, euTravelPercent),
                                         DisplayItem(epRearTravel, euTravelPercent), DisplayItem(epVerticalAccel, euG),
                                         DisplayItem(epFrontSpeed, euKmh), DisplayItem(epRearSpeed, euKmh)})))});
    ASSERT_EQ(test::ChartOf(window)->ChannelCount(), 5);
    const TStripChannel* kept = test::ChartOf(window)->Channels(2);
    window.OpenLogFile(QString::fromStdString(
        WriteLog("three.ZKTog", RidingFileShowing({DisplayItem(epFrontSpeed, euTps), DisplayItem(epRearTravel, euCm),
                                                   DisplayItem(epVerticalAccel, euG)}))));
    ASSERT_EQ(test::ChartOf(window)->ChannelCount(), 3);
    EXPECT_EQ(test::ChartOf(window)->Channels(0), kept);
    EXPECT_EQ(test::ChartOf(window)->Channels(0)->Caption(), "Front speed (tps)");
    EXPECT_EQ(test::ChartOf(window)->Channels(1)->Decimals, 1);
    EXPECT_EQ(test::ChartOf(window)->Channels(2)->DefaultMin, -5);

    // No channel at all (the file's one channel is a parameter the logger does not have): the
    // time scale stays as the rebuild left it.
    window.OpenLogFile(QString::fromStdString(WriteLog("none.ZKTog", RidingFileShowing({DisplayItem(50, euG)}))));
    ASSERT_EQ(test::ChartOf(window)->ChannelCount(), 0);
    EXPECT_DOUBLE_EQ(test::ChartOf(window)->XScale(), 0.1);
}

TEST_F(ViewLogFormTest, DamagedFileClearsTheDisplayAndDisablesSave)
{
    const std::string good = WriteLog("good.ZKTog");
    const std::string cut = WriteLog("cut.ZKTog", TBytes().Raw(RidingFile().Str().substr(0, 3000)));
    TfrmViewLog window({QString::fromStdString(good)});
    window.findChild<QAction*>("actFileSave")->setEnabled(true);  // as after a layout change
    Prompts.AnswerMessage(QMessageBox::No);
    EXPECT_THROW(window.OpenLogFile(QString::fromStdString(cut)), Exception);
    EXPECT_EQ(window.Model().FileName, "");
    EXPECT_FALSE(Action(window, "actFileSave")->isEnabled());
    EXPECT_EQ(test::ChartOf(window)->XCount(), 0);
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2");
    EXPECT_EQ(test::ReadFileBytes(good), RidingFile().Str());

    // A file that cannot be opened changes nothing.
    TfrmViewLog other({QString::fromStdString(good)});
    EXPECT_THROW(other.OpenLogFile(QString::fromStdString(Dir.File("missing.ZKTog"))), EFOpenError);
    EXPECT_EQ(test::ChartOf(other)->XCount(), 6000);
}

// Regression: a failed open left the previous log's time-axis labels on the empty chart and the
// session buttons enabled; its message did not say which file had failed.
TEST_F(ViewLogFormTest, AFailedOpenShowsWhatAFreshWindowShowsAndNamesTheFile)
{
    const std::string good = WriteLog("good.ZKTog");
    const std::string cut = WriteLog("cut.ZKTog", TBytes().Raw(RidingFile().Str().substr(0, 3000)));
    TfrmViewLog window({QString::fromStdString(good)});
    window.show();
    Action(window, "actNextSession")->trigger();
    Guarded([&] { window.OpenLogFile(QString::fromStdString(cut)); });
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_TRUE(Prompts.Messages()[0].contains(QString::fromStdString(cut))) << Prompts.Messages()[0].toStdString();
    Screenshot(window, "ViewLogFailedOpen");

    TfrmViewLog fresh;
    fresh.resize(window.size());
    Screenshot(fresh, "ViewLogEmptySameSize");
    for (const char* name : {"actNextSession", "actPreviousSession", "actNextRun", "actPreviousRun", "actAllRuns",
                             "actShowNotes", "actFileSave"})
        EXPECT_FALSE(Action(window, name)->isEnabled()) << name;
    for (const char* name : {"lblSessionStart", "lblRunNb", "lblRunStartTime", "lblRunLength"})
        EXPECT_EQ(Text(window, name), Text(fresh, name)) << name;
    EXPECT_TRUE(test::ChartOf(window)->grab().toImage() == test::ChartOf(fresh)->grab().toImage());
}

// Regression: after a damaged file the data panel still showed the cursor's time, speeds, travels
// and accelerations of the log opened before, beside the empty chart; so did it after a log
// without runs.
TEST_F(ViewLogFormTest, ALogThatShowsNothingEmptiesTheDataPanelAsInAFreshWindow)
{
    const std::string good = WriteLog("good.ZKTog");
    const std::string ride = RidingFile().Str();
    struct TCase {
        const char* Name;
        TBytes File;
        bool Damaged;
    };
    const TCase cases[] = {
        {"a header that is not a log's", TBytes().Raw(std::string("Notes of the ride, not a log.\n")), true},
        {"a negative layout count", TBytes().U16(10).U16(0xFFFF).Raw(ride.substr(4)), true},
        {"a log cut short", TBytes().Raw(ride.substr(0, 3000)), true},
        {"a log without runs", test::ToolFile(test::RidingSamples(0, 100, 10)), false},
    };
    TfrmViewLog fresh;
    const QString empty = PanelTexts(fresh);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmViewLog window({QString::fromStdString(good)});
        window.show();
        const TRect plot = test::ChartOf(window)->PlotRect();
        test::ChartOf(window)->OnMouseMove(Qt::NoModifier, plot.Left + plot.Width() / 2, 50);
        test::ChartOf(window)->OnClick();
        ASSERT_FALSE(Find<QPushButton>(window, "btnTimePos")->text().isEmpty());
        ASSERT_FALSE(Text(window, "lblFrontSpeed").isEmpty());

        const QString path = QString::fromStdString(WriteLog("next.ZKTog", c.File));
        if (c.Damaged)
            EXPECT_THROW(window.OpenLogFile(path), Exception);
        else
            EXPECT_TRUE(window.OpenLogFile(path));
        EXPECT_EQ(PanelTexts(window).toStdString(), empty.toStdString());
    }
}

// Regression: a log file that ended inside its configuration stream was refused with "Invalid
// stream format", so the ride it holds could not be seen at all. It opens with what the stream
// holds (the file has no run notes then) and shows its first run, decoded as far as the stream
// goes as the whole file decodes it.
TEST_F(ViewLogFormTest, AFileCutInsideItsConfigurationStreamShowsItsRuns)
{
    const TBytes head = TBytes().U16(10).U16(0).Raw(test::LogDataBlock(2, RidingLog(), test::kDownloadTime));
    const std::string config = test::Model7ConfigStream().Str();
    TfrmViewLog whole;
    whole.OpenLogFile(QString::fromStdString(WriteLog("whole.ZKTog", TBytes().Raw(head).Raw(config))));
    ASSERT_EQ(whole.Model().ChartLayout, DefaultChartLayout());

    // The speed channel (3) is not compared: its sample period comes with the logging set-up,
    // which neither cut file holds.
    struct TCase {
        const char* Name;
        size_t Kept;               // bytes of the configuration stream the file still holds
        std::vector<int> Decoded;  // chart channels that show what the whole file shows
    };
    const TCase cases[] = {
        // Slot 5's entry ends the sensor block: no GUID, channel parameters or logging set-up.
        {"after the sensor block", config.find("BAT") + 3 + 12, {0, 1, 2}},
        // Slot 3's front travel sensor, and slot 4's rear one after it, are lost; the
        // accelerometers of slots 0 to 2 are there.
        {"in the middle of a sensor's name", config.find("Potentiometer") + 6, {2}},
    };
    ASSERT_EQ(config[cases[0].Kept], 6);  // the GUID block's tag follows the sensor block
    // Each case on its own, so that a refused file fails its case alone.
    auto show = [&](const TCase& c) {
        const std::string path = WriteLog("cut.ZKTog", TBytes().Raw(head).Raw(config.substr(0, c.Kept)));
        TfrmViewLog window;
        ASSERT_NO_THROW(window.OpenLogFile(QString::fromStdString(path)));
        EXPECT_EQ(window.windowTitle(), "ZKTView 1.2 - cut.ZKTog");
        EXPECT_EQ(window.Model().Controller.Model, 7u);
        EXPECT_EQ(window.Model().Store->RunCount(), 4);
        EXPECT_EQ(Text(window, "lblRunNb"), "Run\n1/3");
        EXPECT_EQ(window.View().RunCode, 0);
        EXPECT_EQ(test::ChartOf(window)->XCount(), 6000);
        ASSERT_EQ(window.Model().ChartLayout, DefaultChartLayout());
        ASSERT_EQ(test::ChartOf(window)->ChannelCount(), 4);
        for (int k : c.Decoded)
            EXPECT_EQ(test::ChartOf(window)->Channels(k)->Values(), test::ChartOf(whole)->Channels(k)->Values())
                << "channel " << k;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        show(c);
    }
}

TEST_F(ViewLogFormTest, CloseAsksAboutUnsavedChangesAndCancelKeepsTheWindow)
{
    const std::string path = WriteLog("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(path)});
    window.show();
    Action(window, "actFileSave")->setEnabled(true);
    Prompts.AnswerMessage(QMessageBox::Cancel);
    EXPECT_FALSE(window.close());
    Prompts.AnswerMessage(QMessageBox::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(std::filesystem::exists(Dir.File("ride.zktbak")));
    EXPECT_EQ(SettingsIni->ReadString("History", "0", ""), path);
    ASSERT_GE(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0], "Your display parameters have changed.  Save the new parameters in data file?");
}

TEST_F(ViewLogFormTest, SaveNamesThePlayersVideoInTheHeader)
{
    const std::string path = WriteLog("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(path)});
    window.Video().Player().SetMediaAddr("ride.avi");
    Action(window, "actFileSave")->setEnabled(true);
    Action(window, "actFileSave")->trigger();
    EXPECT_FALSE(Action(window, "actFileSave")->isEnabled());
    TViewLogModel reopened;
    reopened.OpenLogFile(path);
    EXPECT_TRUE(reopened.HasRunVideos);
    EXPECT_EQ(reopened.RunVideos, std::vector<std::string>(4, "ride.avi"));
}

TEST_F(ViewLogFormTest, MinimisedStateIsNotRestoredAndNoFileLeavesTheHistoryAlone)
{
    SettingsIni->WriteInteger("Main", "Width", 900);
    SettingsIni->WriteInteger("Main", "Height", 650);
    SettingsIni->WriteInteger("Main", "State", 1);
    SettingsIni->WriteString("History", "0", "/logs/old.ZKTog");
    {
        TfrmViewLog window;
        EXPECT_EQ(window.size(), QSize(900, 650));
        EXPECT_FALSE(window.isMinimized());
        window.show();
        window.close();
    }
    EXPECT_EQ(SettingsIni->ReadString("History", "0", ""), "/logs/old.ZKTog");
}

TEST_F(ViewLogFormTest, HistoryMenuListsOtherFilesAndOpensThem)
{
    const std::string first = WriteLog("first.ZKTog");
    const std::string second = WriteLog("second.ZKTog");
    TfrmViewLog window({QString::fromStdString(first)});
    window.OpenLogFile(QString::fromStdString(second));
    QMenu* menu = Find<QMenu>(window, "mnuFileHistory");
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);  // the open file is not offered
    EXPECT_TRUE(menu->actions()[0]->text().startsWith("&1 "));
    menu->actions()[0]->trigger();
    EXPECT_EQ(window.Model().FileName, first);
    EXPECT_EQ(window.Model().History[0], first);
    EXPECT_EQ(window.Model().History[1], second);
}

// Regression: one file opened under two spellings was kept twice in the history, and the recent
// files then listed the open file under its other spelling.
TEST_F(ViewLogFormTest, TwoSpellingsOfOneFileAreOneRecentFile)
{
    for (const char* folder : {"logs", "media"})
        std::filesystem::create_directory(Dir.File(folder));
    const std::string path = WriteLog("logs/x.ZKTog");
    const std::string other = WriteLog("other.ZKTog");
    SettingsIni->WriteString("History", "0", Dir.File("media/../logs/x.ZKTog"));  // as left by an earlier run
    TfrmViewLog window({QString::fromStdString(other)});
    window.OpenLogFile(QString::fromStdString(Dir.File("logs/x.ZKTog")));
    QMenu* menu = Find<QMenu>(window, "mnuFileHistory");
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(menu->actions()[0]->text().endsWith("other.ZKTog"));

    window.OpenLogFile(QString::fromStdString(other));
    window.OpenHistoryItem(1);
    EXPECT_EQ(window.Model().FileName, path);
    EXPECT_EQ(std::count(window.Model().History.begin(), window.Model().History.end(), path), 1);
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(menu->actions()[0]->text().endsWith("other.ZKTog"));
    window.OpenLogFile(QString::fromStdString(Dir.File("media/../logs/x.ZKTog")));
    EXPECT_EQ(window.Model().History, (std::vector<std::string>{path, other, "", "", "", "", "", ""}));
}

// Regression: two entries of the settings that spell one file otherwise were both kept when
// another file was opened, so the recent files listed that file twice.
TEST_F(ViewLogFormTest, TwoSpellingsOfAnotherFileInTheSettingsAreOneRecentFile)
{
    for (const char* folder : {"logs", "media"})
        std::filesystem::create_directory(Dir.File(folder));
    const std::string path = WriteLog("logs/x.ZKTog");
    const std::string other = WriteLog("other.ZKTog");
    SettingsIni->WriteString("History", "0", Dir.File("media/../logs/x.ZKTog"));
    SettingsIni->WriteString("History", "1", Dir.File("logs/./x.ZKTog"));
    SettingsIni->WriteString("History", "2", Dir.File("gone.ZKTog"));  // a file that is no more keeps its entry
    TfrmViewLog window;
    window.OpenLogFile(QString::fromStdString(other));
    EXPECT_EQ(window.Model().History,
              (std::vector<std::string>{other, path, Dir.File("gone.ZKTog"), "", "", "", "", ""}));
}

// Regression: the pointer passing over a tool button replaced the open file's path by the
// button's status tip, and by an empty text when it left; the recent files, which compared the
// bar's text, then listed the open file (as they did after a load that discarded samples).
TEST_F(ViewLogFormTest, TheStatusBarKeepsThePathAndTheHistoryLeavesOutTheOpenFile)
{
    std::vector<TLogSample> samples = RidingLog();
    samples[100].Tick = samples[99].Tick;  // a tick that does not rise is replaced on loading
    const std::string other = WriteLog("other.ZKTog");
    const std::string path = WriteLog("discarded.ZKTog", test::ToolFile(samples));
    TfrmViewLog window({QString::fromStdString(other)});
    window.OpenLogFile(QString::fromStdString(path));
    window.show();
    const QString shown = QString::fromStdString(path) + " (1 samples discarded)";
    EXPECT_EQ(window.statusBar()->currentMessage(), shown);

    QWidget* open = Find<QWidget>(window, "btnFileOpen");
    QStatusTipEvent entered(Action(window, "actFileOpen")->statusTip());
    QApplication::sendEvent(open, &entered);
    EXPECT_EQ(window.statusBar()->currentMessage(), shown);
    QStatusTipEvent left("");
    QApplication::sendEvent(open, &left);
    EXPECT_EQ(window.statusBar()->currentMessage(), shown);

    QMenu* menu = Find<QMenu>(window, "mnuFileHistory");
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(menu->actions()[0]->text().endsWith("other.ZKTog"));
}

// Regression: the open and attach dialogs started in the process's current folder, and the open
// dialog proposed no extension.
TEST_F(ViewLogFormTest, FileDialogsStartInTheOpenLogsFolder)
{
    TfrmViewLog fresh;
    Action(fresh, "actFileOpen")->trigger();
    ASSERT_EQ(Prompts.Asked().size(), 1u);
    EXPECT_EQ(Prompts.Asked()[0].Kind, TPromptKind::OpenFile);
    EXPECT_EQ(Prompts.Asked()[0].Text, "");  // no log: the folder used last
    EXPECT_EQ(Prompts.Asked()[0].DefaultSuffix, "ZKTog");

    const std::string path = WriteLog("ride.ZKTog");
    const QString folder = QString::fromStdString(std::filesystem::path(path).parent_path().string());
    TfrmViewLog window({QString::fromStdString(path)});
    for (const char* name : {"actFileOpen", "actAttachVideo"}) {
        Action(window, name)->trigger();
        EXPECT_EQ(Prompts.Asked().back().Kind, TPromptKind::OpenFile) << name;
        EXPECT_EQ(Prompts.Asked().back().Text, folder) << name;
    }
}

// The tool's hand-over through the viewer link: the definition, then the recording.
TEST_F(ViewLogFormTest, LiveHandOverThroughTheViewerLink)
{
    const std::string name = LinkName("live");
    const std::unique_ptr<TViewerLinkBlock> block = ToolsBlock(name);
    ASSERT_NE(block, nullptr);
    TfrmViewLog window({"-ls"}, name);
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2 - Live");
    ASSERT_NE(block->ViewerWindow(), 0u);

    // A recording at ten samples per second: 30 s of riding is one run.
    const std::vector<uint8_t> samples = SampleBytes(test::RidingSamples(0, 300, 20));
    const std::vector<uint8_t> first(samples.begin(), samples.begin() + 22);
    EXPECT_EQ(ToolSends(block->ViewerWindow(),
                        {{31316, first} /* ignored */, {27190, test::Model7ConfigStream().Vector()}, {31316, samples}}),
              3);
    ASSERT_NE(window.Model().Store, nullptr);
    EXPECT_EQ(window.Model().Store->SampleCount(), 300);
    EXPECT_EQ(window.View().RunCode, 0);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 300);
    EXPECT_EQ(Text(window, "lblRunNb"), "Run\n1/1");
    EXPECT_FALSE(Action(window, "actFileSave")->isEnabled());
    Screenshot(window, "ViewLogLive");

    window.close();
    EXPECT_EQ(block->ViewerWindow(), 0u);
}

// A message box that stays open as a real one does, serving events, until a condition holds (at
// most 20 s); notes per box whether the condition held while it was open. The tool's answers
// cross a socket to a thread of the test's, so a condition on them takes its time.
class TOpenBox : public TScriptedPrompter {
public:
    explicit TOpenBox(std::function<bool()> closeWhen) : CloseWhen(std::move(closeWhen)) {}

    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (CloseWhen())
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        poll.start(10);
        loop.exec();
        HeldWhileOpen.push_back(CloseWhen());
        return TScriptedPrompter::Message(parent, icon, caption, text, buttons, defaultButton);
    }

    std::vector<bool> HeldWhileOpen;  // per message box

private:
    std::function<bool()> CloseWhen;
};

// A live viewer on a link block of the test's own, as the program has it with its error box.
class LiveViewerTest : public ViewLogFormTest {
protected:
    void StartViewer(const std::string& what)
    {
        Block = ToolsBlock(LinkName(what));
        ASSERT_NE(Block, nullptr);
        Window = std::make_unique<TfrmViewLog>(QStringList{"-ls"}, LinkName(what));
        ASSERT_TRUE(Window->LiveMode());
    }

    std::unique_ptr<TViewerLinkBlock> Block;
    std::unique_ptr<TfrmViewLog> Window;
    TAppErrorBox ErrorBox;
};

// Regression: a damaged definition from the tool was answered only after the viewer's error box
// had been closed, so the tool waited on the user, up to 30 s.
TEST_F(LiveViewerTest, ADamagedDefinitionIsAnsweredBeforeItsErrorIsShown)
{
    StartViewer("damaged");
    std::atomic<bool> answered = false;
    TOpenBox box([&] { return answered.load(); });
    TPrompterOverride use(box);
    std::thread tool([&, viewer = Block->ViewerWindow()] {
        if (SendCopyData(viewer, 27190, TBytes().Raw(std::string("nonsense")).Vector()))
            answered = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !box.Messages().empty(); }));
    tool.join();
    EXPECT_EQ(box.Messages(), std::vector<QString>{"Invalid stream format"});
    EXPECT_EQ(box.HeldWhileOpen, std::vector<bool>{true});
    EXPECT_TRUE(answered);
    EXPECT_FALSE(Window->Model().LiveReady);
}

// Regression: the error box of a damaged definition opened inside the link's socket handler. The
// tool closes its connection after each answer; the box's events freed that socket under its
// handler, and the viewer crashed when the box was closed.
TEST_F(LiveViewerTest, AfterTheBoxOfADamagedDefinitionTheViewerTakesAFreshHandOver)
{
    StartViewer("closed");
    std::atomic<bool> toolGone = false;
    QDeadlineTimer keepOpen(QDeadlineTimer::Forever);
    // The box stays open until the tool has gone and its close has had time to come in.
    TOpenBox box([&] {
        if (toolGone && keepOpen.isForever())
            keepOpen.setRemainingTime(500);
        return toolGone && keepOpen.hasExpired();
    });
    TPrompterOverride use(box);
    const std::vector<uint8_t> cut = test::Model7ConfigStream().Vector();
    std::thread tool([&, viewer = Block->ViewerWindow()] {
        SendCopyData(viewer, 27190, std::span(cut).first(cut.size() / 2));
        toolGone = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !box.Messages().empty(); }));
    tool.join();
    EXPECT_EQ(box.Messages(), std::vector<QString>{"Invalid stream format"});

    EXPECT_EQ(ToolSends(Block->ViewerWindow(), {{27190, test::Model7ConfigStream().Vector()},
                                                {31316, SampleBytes(test::RidingSamples(0, 300, 20))}}),
              2);
    ASSERT_NE(Window->Model().Store, nullptr);
    EXPECT_EQ(Window->Model().Store->SampleCount(), 300);
    EXPECT_EQ(Window->View().RunCode, 0);
}

// Regression: a frame that came on the same connection right after a damaged definition waited
// until the error box was closed, and then was never answered: its bytes had come while the
// socket's handler ran, which raises no second readyRead.
TEST_F(LiveViewerTest, ASampleBlockRightAfterADamagedDefinitionIsAnsweredWhileTheBoxIsOpen)
{
    StartViewer("after");
    std::atomic<bool> bothAnswered = false;
    TOpenBox box([&] { return bothAnswered.load(); });
    TPrompterOverride use(box);
    const std::string damaged = "ZKT2cr0\x02";  // a configuration record without its length
    const std::string sample(22, '\0');
    std::thread tool([&, viewer = Block->ViewerWindow()] {
        const test::TRawResult result =
            test::SendRaw(viewer,
                          test::Frame(kCopyDataMessage, 27190, static_cast<uint32_t>(damaged.size()), damaged)
                              + test::Frame(kCopyDataMessage, 31316, 22, sample),
                          8);
        bothAnswered = result.Answer.size() == 8;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !box.Messages().empty(); }));
    tool.join();
    EXPECT_EQ(box.Messages(), std::vector<QString>{"Invalid stream format"});
    EXPECT_EQ(box.HeldWhileOpen, std::vector<bool>{true});
    EXPECT_TRUE(bothAnswered);
    EXPECT_EQ(Window->Model().Store, nullptr);  // no definition: the samples are ignored
}

// Regression: with "Show all runs" ticked a hand-over showed the whole first session, where the
// hand-over shows its first run.
TEST_F(ViewLogFormTest, AHandOverShowsRunZeroAlsoWithShowAllRunsTicked)
{
    TfrmViewLog window({QString::fromStdString(WriteLog("ride.ZKTog"))});
    Action(window, "actAllRuns")->trigger();
    ASSERT_EQ(window.View().RunCode, -1);
    // Two runs of 30 s at ten samples per second, 10 s apart.
    std::vector<TLogSample> samples = test::RidingSamples(0, 300, 20);
    const std::vector<TLogSample> second = test::RidingSamples(400, 300, 20);
    samples.insert(samples.end(), second.begin(), second.end());
    window.WMCopyData(27190, test::Model7ConfigStream().Vector());
    window.WMCopyData(31316, {reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(TLogSample)});
    ASSERT_EQ(window.Model().Store->RunCount(), 2);
    EXPECT_EQ(window.View().RunCode, 0);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 300);
}

// Only the tool makes and removes the link block: a viewer that closes leaves it to the tool.
TEST_F(ViewLogFormTest, ClosingAViewerLeavesTheToolsBlock)
{
    const std::string name = LinkName("close");
    const std::unique_ptr<TViewerLinkBlock> block = ToolsBlock(name);
    ASSERT_NE(block, nullptr);
    {
        TfrmViewLog window({"-ls"}, name);
        ASSERT_TRUE(window.LiveMode());
        window.close();
    }
    {
        TfrmViewLog destroyedOpen({"-ls"}, name);
        ASSERT_TRUE(destroyedOpen.LiveMode());
    }
    EXPECT_NE(TViewerLinkBlock::Open(name), nullptr);
    EXPECT_EQ(block->ToolWindow(), OwnEndpointId());
    EXPECT_EQ(block->ViewerWindow(), 0u);
}

// A link block whose tool field names no running process was left by a tool that ended: no
// recording can come, so the viewer says so and does not go live.
TEST_F(ViewLogFormTest, ABlockOfAToolThatEndedShowsTheChannelError)
{
    const std::string name = LinkName("ended");
    const std::unique_ptr<TViewerLinkBlock> block = ToolsBlock(name);
    ASSERT_NE(block, nullptr);
    const std::pair<const char*, uint32_t> tools[] = {
        {"no tool", 0u}, {"a tool that ended", test::EndedProcessId()}, {"not a process id", 0xFFFFFFFFu}};
    for (const auto& [what, tool] : tools) {
        SCOPED_TRACE(what);
        block->SetToolWindow(tool);
        const size_t shown = Prompts.Messages().size();
        TfrmViewLog window({"-ls"}, name);
        ASSERT_EQ(Prompts.Messages().size(), shown + 1);
        EXPECT_EQ(Prompts.Messages().back(), "Error creating communication channel");
        EXPECT_EQ(window.windowTitle(), "ZKTView 1.2");
        EXPECT_FALSE(window.LiveMode());
        EXPECT_EQ(block->ViewerWindow(), 0u);
    }
}

// The viewer's socket cannot listen (here its path is longer than a local socket's address
// takes): the tool could never reach it, so the viewer says so and publishes nothing.
TEST_F(ViewLogFormTest, AnEndpointThatCannotListenShowsTheChannelError)
{
    const std::string name = LinkName("listen");
    const std::unique_ptr<TViewerLinkBlock> block = ToolsBlock(name);
    ASSERT_NE(block, nullptr);
    const std::string longFolder = Dir.File(std::string(60, 'a') + "/" + std::string(60, 'b'));
    std::filesystem::create_directories(longFolder);
    test::TEnvironmentOverride tmp("TMPDIR", longFolder);
    TfrmViewLog window({"-ls"}, name);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0], "Error creating communication channel");
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2");
    EXPECT_FALSE(window.LiveMode());
    EXPECT_EQ(block->ViewerWindow(), 0u);
}

// "Goto main window" (and the tool's show message) brings the window forward as it was: a
// maximised one stays maximised, a minimised one comes back to its state before.
TEST_F(ViewLogFormTest, GotoMainKeepsAMaximisedWindowMaximised)
{
    TfrmViewLog window;
    QAction* gotoMain = Action(window, "actGotoMain");
    window.showMaximized();
    gotoMain->trigger();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    gotoMain->trigger();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());

    window.showNormal();
    window.hide();
    gotoMain->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
}

// A log named by a relative path (as a command line gives it) is shown and remembered by its
// path from the root, so that the history finds it from any folder.
TEST_F(ViewLogFormTest, ARelativePathIsShownAndRememberedFromTheRoot)
{
    const std::string path = WriteLog("ride.ZKTog");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    {
        TfrmViewLog window({"ride.ZKTog"});
        std::filesystem::current_path(before);
        EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromStdString(path));
        EXPECT_EQ(window.Model().FileName, path);
        window.close();
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(SettingsIni->ReadString("History", "0", ""), path);
}

// The default chart layout comes before the definition is read, so the chart's channels match
// it also when the definition is refused.
TEST_F(ViewLogFormTest, ARefusedDefinitionLeavesTheChannelsMatchingTheLayout)
{
    TfrmViewLog window(QStringList{});
    ASSERT_TRUE(window.Model().ChartLayout.empty());  // no log yet
    EXPECT_THROW(window.WMCopyData(27190, TBytes().Raw(std::string("nonsense")).Vector()), Exception);
    EXPECT_FALSE(window.Model().LiveReady);
    EXPECT_EQ(window.Model().ChartLayout, DefaultChartLayout());
    EXPECT_EQ(test::ChartOf(window)->ChannelCount(), static_cast<int32_t>(window.Model().ChartLayout.size()));
}

TEST_F(ViewLogFormTest, LiveModeWithoutTheToolsBlockShowsTheChannelError)
{
    TfrmViewLog window({"-ls"}, LinkName("missing"));
    EXPECT_EQ(window.windowTitle(), "ZKTView 1.2");
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0], "Error creating communication channel");
    EXPECT_FALSE(window.LiveMode());

    // The switch is case-sensitive: "-LS" names a file.
    TfrmViewLog other({"-LS"}, LinkName("missing"));
    ASSERT_EQ(Prompts.Messages().size(), 2u);
    EXPECT_TRUE(Prompts.Messages()[1].contains("-LS")) << Prompts.Messages()[1].toStdString();
    EXPECT_FALSE(other.LiveMode());
}

// What a display of a range leaves in the window: the chart's arrays, the speeds and velocities,
// the four event lists and the decoder's discard counts.
struct TShownRange {
    TDoubleDynArray X;
    std::vector<TSingleDynArray> Channels;
    TSingleDynArray FrontSpeed, RearSpeed, FrontVelocity, RearVelocity;
    TEventArray FrontLocks, RearLocks, FrontBottoms, RearBottoms;
    QString Discarded;
    bool operator==(const TShownRange&) const = default;

    explicit TShownRange(const TfrmViewLog& window)
        : FrontSpeed(window.View().FrontSpeed),
          RearSpeed(window.View().RearSpeed),
          FrontVelocity(window.View().FrontVelocity),
          RearVelocity(window.View().RearVelocity),
          FrontLocks(window.View().Events.FrontLocks),
          RearLocks(window.View().Events.RearLocks),
          FrontBottoms(window.View().Events.FrontBottoms),
          RearBottoms(window.View().Events.RearBottoms),
          Discarded(window.findChild<QLabel*>("lblDiscardedTriggers")->text())
    {
        for (int32_t i = 0; i < test::ChartOf(window)->XCount(); ++i)
            X.push_back(test::ChartOf(window)->XValues(i));
        for (int32_t c = 0; c < test::ChartOf(window)->ChannelCount(); ++c)
            Channels.push_back(test::ChartOf(window)->Channels(c)->Values());
    }
};

// A run shown again, after the cursor decoded other samples or another run was shown, gives the
// values and events of its first display: what a change of analysis settings does.
TEST_F(ViewLogFormTest, ARunShownAgainEqualsItsFirstDisplay)
{
    const std::pair<const char*, std::string> logs[] = {{"demo log", ZKT_DEMO_LOG},
                                                        {"riding log", WriteLog("ride.ZKTog")}};
    for (const auto& [name, path] : logs) {
        SCOPED_TRACE(name);
        TfrmViewLog window({QString::fromStdString(path)});
        ASSERT_EQ(window.View().RunCode, 0);
        ASSERT_GT(window.Model().Store->RunCount(), 1);
        const TShownRange first(window);

        test::ChartOf(window)->Cursors(0).SetIndex(test::ChartOf(window)->XCount() / 2);
        window.ShowRun(0);
        EXPECT_TRUE(TShownRange(window) == first) << "after a cursor move";

        window.ShowRun(1);
        test::ChartOf(window)->Cursors(0).SetIndex(test::ChartOf(window)->XCount() / 3);
        window.ShowRun(0);
        EXPECT_TRUE(TShownRange(window) == first) << "after another run";
    }
}

}  // namespace
}  // namespace zkt
