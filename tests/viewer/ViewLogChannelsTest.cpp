// The main window's parameter menu, channel editing, event lists, tuning input and titles.

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

#include "ButtonCaption.h"
#include "ChannelTitles.h"
#include "ChartOf.h"
#include "DataPanel.h"
#include "ECMSChart.h"
#include "EventDetection.h"
#include "ExportForm.h"
#include "RunChart.h"
#include "ViewLogWindowFixture.h"

namespace zkt {
namespace {

class ViewLogChannelsTest : public test::ViewLogWindowTest {
protected:
    // A right-click on the chart at y (chart pixels); the menu opens and is closed again.
    static void RightClick(TfrmViewLog& window, int y)
    {
        const QPoint local(test::ChartOf(window)->PlotRect().Left + 40, y);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, test::ChartOf(window)->mapToGlobal(local));
        QApplication::sendEvent(test::ChartOf(window), &event);
        Menu(window)->hide();
    }
    static int ChannelY(TfrmViewLog& window, int channel)
    {
        const TRect& r = test::ChartOf(window)->Channels(channel)->Rect();
        return (r.Top + r.Bottom) / 2;
    }
    static int BelowChannels(TfrmViewLog& window)
    {
        return test::ChartOf(window)->Channels(test::ChartOf(window)->ChannelCount() - 1)->Rect().Bottom + 6;
    }
    static QMenu* Menu(TfrmViewLog& window) { return window.findChild<QMenu*>("mnuParamSelection"); }
    static QAction* Item(TfrmViewLog& window, int k) { return Menu(window)->actions()[k]; }
    static QAction* UnitItem(TfrmViewLog& window, int k, int unit) { return Item(window, k)->menu()->actions()[unit]; }

    // Channel i shows layout entry i, captions and decimals included.
    static void ExpectInStep(TfrmViewLog& window)
    {
        ASSERT_EQ(test::ChartOf(window)->ChannelCount(), static_cast<int32_t>(window.Model().ChartLayout.size()));
        for (int32_t i = 0; i < test::ChartOf(window)->ChannelCount(); ++i) {
            const TDisplayItem& item = window.Model().ChartLayout[static_cast<size_t>(i)];
            const TStripChannel& channel = *test::ChartOf(window)->Channels(i);
            EXPECT_EQ(channel.Caption(), ChannelCaption(item)) << i;
            EXPECT_EQ(channel.Decimals, EcuUnits[item.UnitCode].Decimals) << i;
            EXPECT_EQ(channel.Values().size(), static_cast<size_t>(test::ChartOf(window)->XCount())) << i;
        }
    }
};

TEST_F(ViewLogChannelsTest, TheParameterMenuListsCommandsThenParametersWithTheirUnits)
{
    TfrmViewLog window;
    struct TItem {
        const char* Caption;
        int Tag;
        std::vector<const char*> Units;
    } expected[] = {
        {"Remove", -1, {}},
        {"Move up", -2, {}},
        {"Move down", -3, {}},
        {"Export...", -4, {}},
        {"Front accel. (g)", 1, {}},
        {"Lateral accel. (g)", 2, {}},
        {"Vertical accel. (g)", 3, {}},
        {"Front speed", 4, {"tps", "m/s", "km/h"}},
        {"Rear speed", 5, {"tps", "m/s", "km/h"}},
        {"Front travel", 6, {"%", "cm", "in."}},
        {"Rear travel", 7, {"%", "cm", "in."}},
    };
    const QList<QAction*> items = Menu(window)->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(items[k]->text(), expected[k].Caption);
        EXPECT_EQ(items[k]->data().toInt(), expected[k].Tag);
        QStringList units;
        if (QMenu* sub = items[k]->menu()) {
            for (QAction* unit : sub->actions())
                units << unit->text();
        }
        EXPECT_EQ(units.size(), static_cast<qsizetype>(expected[k].Units.size())) << expected[k].Caption;
        for (size_t u = 0; u < expected[k].Units.size() && u < static_cast<size_t>(units.size()); ++u)
            EXPECT_EQ(units[u], expected[k].Units[u]);
    }
}

TEST_F(ViewLogChannelsTest, CommandItemsFollowTheChannelUnderTheRightClick)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    struct TCase {
        const char* Where;
        int Y;
        bool Remove, MoveUp, MoveDown, Export;
    } cases[] = {
        {"first channel", ChannelY(window, 0), false, false, true, false},
        {"second channel", ChannelY(window, 1), true, true, true, true},
        {"last channel", ChannelY(window, 3), true, true, false, true},
        {"time labels", BelowChannels(window), false, false, false, false},
    };
    for (const TCase& c : cases) {
        RightClick(window, c.Y);
        const bool enabled[] = {c.Remove, c.MoveUp, c.MoveDown, c.Export};
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(Item(window, k)->isVisible()) << c.Where << k;
            EXPECT_EQ(Item(window, k)->isEnabled(), enabled[k]) << c.Where << k;
        }
        for (int k = 4; k < 11; ++k)
            EXPECT_TRUE(Item(window, k)->isEnabled()) << c.Where << k;
    }

    // A click on the button after a right-click shows the commands, all disabled; its drop-down
    // arrow shows the parameters only.
    RightClick(window, ChannelY(window, 1));
    Action(window, "actNewChart")->trigger();
    Menu(window)->hide();
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Item(window, k)->isVisible()) << k;
        EXPECT_FALSE(Item(window, k)->isEnabled()) << k;
    }
    emit Menu(window)->aboutToShow();
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(Item(window, k)->isVisible()) << k;
    UnitItem(window, 7, 2)->trigger();  // from the tool bar a parameter is appended
    EXPECT_EQ(window.Model().ChartLayout.size(), 5u);
    ExpectInStep(window);
}

TEST_F(ViewLogChannelsTest, EditingChannelsKeepsLayoutAndChartInStep)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    ASSERT_EQ(window.View().Events.FrontBottoms.size(), 2u);
    EXPECT_FALSE(Action(window, "actFileSave")->isEnabled());

    // Front speed in km/h on the second channel; front travel in cm on the last, with the front
    // bottoming highlights.
    RightClick(window, ChannelY(window, 1));
    UnitItem(window, 7, 2)->trigger();
    EXPECT_EQ(window.Model().ChartLayout[1], (TDisplayItem{epFrontSpeed, euKmh, {}}));
    EXPECT_EQ(test::ChartOf(window)->Channels(1)->Caption(), "Front speed (km/h)");
    RightClick(window, ChannelY(window, 3));
    UnitItem(window, 9, 1)->trigger();
    EXPECT_EQ(window.Model().ChartLayout[3], (TDisplayItem{epFrontTravel, euCm, {}}));
    const TChannelHighlights& highlights = test::ChartOf(window)->Channels(3)->Highlights();
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[1].StartIndex, window.View().Events.FrontBottoms[1].StartSample);
    EXPECT_TRUE(Action(window, "actFileSave")->isEnabled());
    ExpectInStep(window);

    // Move up, move down, remove: the channels themselves move with their entries.
    const TStripChannel* third = test::ChartOf(window)->Channels(2);
    RightClick(window, ChannelY(window, 2));
    Item(window, 1)->trigger();
    EXPECT_EQ(test::ChartOf(window)->Channels(1), third);
    EXPECT_EQ(window.Model().ChartLayout[1], (TDisplayItem{epVerticalAccel, euG, {}}));
    ExpectInStep(window);
    RightClick(window, ChannelY(window, 0));
    Item(window, 2)->trigger();
    EXPECT_EQ(test::ChartOf(window)->Channels(0), third);
    ExpectInStep(window);
    RightClick(window, ChannelY(window, 2));
    Item(window, 0)->trigger();
    EXPECT_EQ(test::ChartOf(window)->ChannelCount(), 3);
    EXPECT_EQ(window.Model().ChartLayout[2], (TDisplayItem{epFrontTravel, euCm, {}}));
    ExpectInStep(window);

    // Export opens the export window for the channel under the mouse; the layout stays.
    int32_t exported = -1;
    Prompts.AnswerDialog([&](QDialog& dialog) {
        exported = static_cast<TfrmExport&>(dialog).Channel();
        return static_cast<int>(QDialog::Rejected);
    });
    RightClick(window, ChannelY(window, 1));
    Item(window, 3)->trigger();
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(test::ChartOf(window)->ChannelCount(), 3);

    // Below the channels a parameter of one unit is appended with that unit.
    RightClick(window, BelowChannels(window));
    Item(window, 5)->trigger();
    EXPECT_EQ(window.Model().ChartLayout.back(), (TDisplayItem{epLateralAccel, euG, {}}));
    ExpectInStep(window);
    Screenshot(window, "ViewLogChannelsEdited");
    window.resize(760, 520);
    Screenshot(window, "ViewLogChannelsSmall");

    // The edited layout is what the file keeps.
    Action(window, "actFileSave")->trigger();
    TViewLogModel reopened;
    reopened.OpenLogFile(window.Model().FileName);
    EXPECT_EQ(reopened.ChartLayout, window.Model().ChartLayout);
}

// Regression: the export's file dialog started in the process's current folder.
TEST_F(ViewLogChannelsTest, TheExportsFileDialogStartsInTheLogsFolder)
{
    const std::string path = WriteRides("ride.ZKTog");
    TfrmViewLog window({QString::fromStdString(path)});
    window.show();
    Prompts.AnswerDialog([](QDialog& dialog) {
        dialog.accept();  // OK asks for the file; no answer cancels it
        return static_cast<int>(QDialog::Accepted);
    });
    RightClick(window, ChannelY(window, 1));
    Item(window, 3)->trigger();
    ASSERT_EQ(Prompts.Asked().back().Kind, TPromptKind::SaveFile);
    EXPECT_EQ(Prompts.Asked().back().Text, QString::fromStdString(std::filesystem::path(path).parent_path().string()));
}

// Regression: the turned titles stood on their baseline at the strip's middle, so they hung
// into its left half, and were shortened already when a few pixels short of their channel.
TEST_F(ViewLogChannelsTest, ChannelTitlesStandByTheirTopAndShowWholeWhileTheirChannelHasRoom)
{
    TECMStripChart chart;
    const TDisplayArray layout = {{epVerticalAccel, euG, {}}, {epFrontTravel, euTravelPercent, {}}};
    RebuildChannels(chart, layout);
    TChannelTitles titles(chart, layout, nullptr);
    const QFont font = titles.font();
    const QFontMetrics metrics(font);
    const QString caption = QString::fromStdString(ChannelCaption(layout[0]));
    // Each channel two pixels higher than the first title is long; the second title is shorter.
    const int channelHeight = metrics.horizontalAdvance(caption) + 2;
    chart.resize(600, 2 * channelHeight + TECMStripChart::TimeStripHeight + 40);
    chart.show();
    for (int k = 0; k < 4 && chart.Channels(0)->Height() != channelHeight; ++k) {
        chart.resize(600, chart.height() + (2 * channelHeight - chart.PlotRect().Height()));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(chart.Channels(0)->Height(), channelHeight);
    titles.resize(31, chart.height());

    // What the titles must show: each whole, its top at column 15, centred on its channel.
    QImage expected(titles.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(titles.palette().color(QPalette::Window));
    {
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(titles.palette().color(QPalette::WindowText));
        for (int i = 0; i < 2; ++i) {
            const QString text = QString::fromStdString(ChannelCaption(layout[static_cast<size_t>(i)]));
            const TRect& r = chart.Channels(i)->Rect();
            p.save();
            p.translate(15, (r.Top + r.Bottom + metrics.horizontalAdvance(text)) / 2);
            p.rotate(-90);
            p.drawText(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                       text);
            p.restore();
        }
    }
    QImage shown(titles.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(titles.palette().color(QPalette::Window));
    titles.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_TRUE(shown == expected);
}

TEST_F(ViewLogChannelsTest, DoubleClickOnAnEventPutsTheCursorAtItsStart)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    auto* memo = Find<QTextEdit>(window, "memoFrontBottom");
    const QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    auto doubleClick = [&](QTextEdit* target, QPoint pos) {
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, target->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &event);
    };
    QTextCursor second(memo->document());
    second.setPosition(static_cast<int>(lines[0].size()) + 3);
    doubleClick(memo, memo->cursorRect(second).center());
    const TEventRecord& event = window.View().Events.FrontBottoms[1];
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), event.StartSample);
    EXPECT_EQ(memo->textCursor().selectedText(), lines[1]);
    EXPECT_EQ(window.focusWidget(), Find<QPushButton>(window, "btnTimePos"));

    // A list without that event moves only the focus.
    auto* rear = Find<QTextEdit>(window, "memoRearBottom");
    rear->setFocus();
    doubleClick(rear, QPoint(10, 10));
    EXPECT_EQ(test::ChartOf(window)->Cursors(0).Index(), event.StartSample);
    EXPECT_EQ(window.focusWidget(), Find<QPushButton>(window, "btnTimePos"));
}

// The event lists are written line by line; they must look as the markup the list once took
// draws them (flagged lines bold on the highlight colour, one paragraph of lines).
TEST_F(ViewLogChannelsTest, EventListsLookAsTheirMarkupWouldDrawThem)
{
    std::vector<TLogSample> samples = test::TwoRuns();
    const test::TModel7Setup setup;
    // Bottomings of the first run: hard, soft, hard, soft, soft.
    const double depths[] = {0.97, 0.85, 0.97, 0.85, 0.85};
    for (size_t k = 0; k < std::size(depths); ++k) {
        for (size_t i = 500 + k * 400; i < 600 + k * 400; ++i)
            samples[i].Analog[0] = test::FrontTravelRaw(setup, depths[k] * setup.FrontTravel);
    }
    const std::string path = Dir.File("bottoms.ZKTog");
    test::WriteFileBytes(path, test::ToolFile(samples).Str());
    TfrmViewLog window({QString::fromStdString(path)});
    window.resize(1100, 1000);
    window.show();
    Action(window, "actViewData")->trigger();
    QCoreApplication::processEvents();
    auto* memo = Find<QTextEdit>(window, "memoFrontBottom");
    const TEventArray& events = window.View().Events.FrontBottoms;
    ASSERT_EQ(events.size(), std::size(depths));
    ASSERT_TRUE(events[0].Flag && !events[1].Flag);
    const QImage written = memo->grab().toImage();
    const QString text = memo->toPlainText();

    const QPalette panel = Find<QWidget>(window, "panData")->palette();
    QStringList html;
    for (const std::string& line : EventMemoLines(events)) {
        const bool flagged = line[0] == '\x02';
        const QString shown = QString::fromStdString(flagged ? line.substr(2, line.size() - 4) : line).toHtmlEscaped();
        html << (flagged ? QString("<b style=\"background-color:%1;color:%2\">%3</b>")
                               .arg(panel.highlight().color().name(), panel.highlightedText().color().name(), shown)
                         : shown);
    }
    memo->setHtml(html.join("<br>"));
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_TRUE(memo->grab().toImage() == written);
}

// Regression: the data panel's edge, slid back, covered the chart's six right columns, cutting
// "Auto view" and "Def." in every channel at every size, and both captions filled their frames.
TEST_F(ViewLogChannelsTest, AxisButtonsShowWholeAtEverySize)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    auto expectWhole = [&](const QString& name) {
        Screenshot(window, name);
        const TECMStripChart& chart = *test::ChartOf(window);
        ASSERT_EQ(chart.ChannelCount(), 4);
        const QWidget& panel = *chart.findChild<QWidget*>("RightPanel");
        EXPECT_TRUE(chart.rect().contains(panel.geometry())) << name.toStdString();
        for (int k = 0; k < chart.ChannelCount(); ++k) {
            // Lower channels than this overlap their rows of buttons, as laid out.
            ASSERT_GE(chart.Channels(k)->Height(), 104) << name.toStdString();
            for (int tag = 0; tag < kAxisButtonCount; ++tag) {
                TSpeedButton& button = *chart.Channels(k)->AxisButton(static_cast<TAxisButton>(tag));
                const std::string where =
                    name.toStdString() + " channel " + std::to_string(k) + " button " + std::to_string(tag);
                EXPECT_TRUE(panel.rect().contains(button.geometry())) << where;
                // The window holds its corners, and nothing lies over them.
                for (QPoint corner : {QPoint(0, 0), QPoint(button.width() - 1, 0), QPoint(0, button.height() - 1),
                                      QPoint(button.width() - 1, button.height() - 1)}) {
                    const QPoint at = button.mapTo(&window, corner);
                    EXPECT_TRUE(window.rect().contains(at)) << where;
                    EXPECT_EQ(window.childAt(at), &button) << where;
                }
                if (!button.text().isEmpty()) {
                    EXPECT_TRUE(test::CaptionInsideFrame(button)) << where;
                }
            }
        }
    };
    window.show();
    expectWhole("ViewLogAxisButtons");
    window.showMaximized();
    expectWhole("ViewLogAxisButtonsMaximised");
    window.showNormal();
    window.resize(1600, 1000);
    expectWhole("ViewLogAxisButtonsLarge");
    window.resize(800, 620);
    expectWhole("ViewLogAxisButtonsSmall");
    Action(window, "actViewData")->trigger();
    expectWhole("ViewLogAxisButtonsDocked");
}

// Regression: in a session of many runs the captions read "Front (61 times" and "Rear (29 times":
// the two captions of a list group had half the group's width each, less than their text.
TEST_F(ViewLogChannelsTest, EventCountCaptionsShowWholeWithManyEvents)
{
    // The first run bottoms the fork 61 times and the shock 29 times.
    std::vector<TLogSample> samples = test::TwoRuns();
    const test::TModel7Setup setup;
    for (size_t k = 0; k < 61; ++k)
        for (size_t i = 100 + 95 * k; i < 130 + 95 * k; ++i)
            samples[i].Analog[0] = test::FrontTravelRaw(setup, 0.95 * setup.FrontTravel);
    for (size_t k = 0; k < 29; ++k)
        for (size_t i = 100 + 200 * k; i < 130 + 200 * k; ++i)
            samples[i].Analog[1] = test::RearTravelRaw(setup, 0.95 * setup.RearTravel);
    const std::string path = Dir.File("bottoms.ZKTog");
    test::WriteFileBytes(path, test::ToolFile(samples).Str());
    // The lists are written before the window is shown, as for a file named on the command line.
    TfrmViewLog window({QString::fromStdString(path)});
    window.show();
    ASSERT_EQ(Find<QLabel>(window, "lblFrontBottom")->text(), "Front (61 times)");
    ASSERT_EQ(Find<QLabel>(window, "lblRearBottom")->text(), "Rear (29 times)");

    // Each caption has the width and height of its text, beside the other caption of its group,
    // inside its group; the panel, slid out or docked, ends at the window's right edge.
    auto* panel = Find<TDataPanel>(window, "panData");
    auto expectWhole = [&](const std::string& where) {
        QCoreApplication::processEvents();
        for (const auto& [front, rear] :
             {std::pair("lblFrontBottom", "lblRearBottom"), {"lblFrontLock", "lblRearLock"}}) {
            for (const char* name : {front, rear}) {
                const QLabel& label = *Find<QLabel>(window, name);
                const QString text = label.text();
                const QRect room = label.contentsRect();
                EXPECT_LE(label.fontMetrics().horizontalAdvance(text), room.width())
                    << where << ": " << text.toStdString();
                EXPECT_LE(label.fontMetrics().height(), room.height()) << where << ": " << text.toStdString();
                const QWidget& group = *label.parentWidget();
                EXPECT_TRUE(group.contentsRect().contains(label.geometry())) << where << ": " << text.toStdString();
                EXPECT_TRUE(panel->rect().contains(group.geometry())) << where << ": " << name;
            }
            EXPECT_LT(Find<QLabel>(window, front)->geometry().right(), Find<QLabel>(window, rear)->geometry().left())
                << where << ": " << front;
        }
        EXPECT_EQ(panel->geometry().right(), panel->parentWidget()->width() - 1) << where;
    };
    // Whatever happens on its way, a slide ends where the panel lies whole in the window.
    const auto slid = [&] {
        const QList<QPropertyAnimation*> slides = panel->findChildren<QPropertyAnimation*>();
        return std::none_of(slides.begin(), slides.end(),
                            [](auto* slide) { return slide->state() == QAbstractAnimation::Running; });
    };
    panel->Slide(true);
    ASSERT_TRUE(test::ProcessEventsUntil(slid));
    expectWhole("61 and 29 events");
    Screenshot(window, "ViewLogEventCounts");

    // Counts of more digits, in the docked panel too; the panel widened as it slides out.
    for (size_t count : {1234u, 99999u}) {
        TRunView view;
        view.Events = {TEventArray(count), TEventArray(count), TEventArray(count), TEventArray(count)};
        panel->Slide(false);
        panel->Slide(true);
        panel->ShowRange(view);
        ASSERT_TRUE(test::ProcessEventsUntil(slid));
        expectWhole(std::to_string(count) + " events");
    }
    Action(window, "actViewData")->trigger();
    expectWhole("docked");
    EXPECT_LE(test::ChartOf(window)->geometry().right(), panel->x());
    Screenshot(window, "ViewLogEventCountsDocked");
}

TEST_F(ViewLogChannelsTest, DoubleClickOnTheToolBarTunesTheWheelAccelerationLimit)
{
    TfrmViewLog window({QString::fromStdString(WriteRides("ride.ZKTog"))});
    window.show();
    auto* row = Find<QToolBar>(window, "ToolBar1Row2");
    auto doubleClick = [&] {
        const QPoint free(row->width() - 5, row->height() / 2);
        QMouseEvent event(QEvent::MouseButtonDblClick, free, row->mapToGlobal(free), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    };
    const test::TModel7Setup setup;
    Prompts.AnswerInput("100");
    doubleClick();
    ASSERT_FALSE(Prompts.Asked().empty());
    EXPECT_EQ(Prompts.Asked().back().Caption, "Debug");
    EXPECT_EQ(Prompts.Asked().back().Text, "Max km/h/s");
    EXPECT_NEAR(window.Model().Controller.MaxWheelAccel, 100 * 0.126 * 2.23 / setup.Circumference, 1e-4);

    Prompts.AnswerInput("fast");
    doubleClick();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0], "'fast' is not a valid floating point value");
    EXPECT_NEAR(window.Model().Controller.MaxWheelAccel, 100 * 0.126 * 2.23 / setup.Circumference, 1e-4);
}

}  // namespace
}  // namespace zkt
