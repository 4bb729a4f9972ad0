/*
 * Tests the I/O test window against the simulated logger, or against a controller set up by hand
 * when no logger is attached. The fixture either opens the window through the main window's menu
 * item or builds it directly. It then finds the widgets the window cloned from its designed
 * templates by object name, in the order they were built. Checks cover the window's layout per
 * model or output table, the mode and duty commands sent when items and scroll bars change, the
 * paused read of the digital inputs, and what the window stores in and restores from the settings.
 */
#include "Monitor1Form.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EcuCommands.h"
#include "KvGlobals.h"
#include "RadioGroupBox.h"
#include "ToolTestSupport.h"
#include "ToolWindowFixture.h"

namespace zkt {
namespace {

using namespace std::chrono_literals;
using test::ChildOf;

class Monitor1FormTest : public test::ToolWindowTest {
protected:
    // Resetting the main window must also clear the frmMonitor1 global, which checks that the
    // window was destroyed along with its parent.
    ~Monitor1FormTest() override
    {
        window.reset();  // closes the window with its parent
        EXPECT_EQ(frmMonitor1, nullptr);
    }

    // Opens the window through the main window's menu item.
    TfrmMonitor1& OpenMonitor()
    {
        ChildOf<QAction>(*window, QStringLiteral("IOTests1"))->trigger();
        EXPECT_NE(frmMonitor1, nullptr);
        return *frmMonitor1;
    }

    // A window for the controller as the test has set it up, without the menu item.
    TfrmMonitor1& CreateMonitor()
    {
        // The form clears frmMonitor1 when it goes away, so the constructor relies on that pointer
        // being set here just as the menu path sets it.
        frmMonitor1 = new TfrmMonitor1(window.get());
        frmMonitor1->show();
        return *frmMonitor1;
    }

    template <typename T>
    static T* In(const QWidget& monitor, const QString& name)
    {
        return ChildOf<T>(monitor, name);
    }

    // The components the window built from a template, in order: the template itself serves the
    // first (of several templates, the one in use; a template with nothing to show is hidden),
    // "clone_<n>" before a template's name names the n-th.
    template <typename T>
    static std::vector<T*> Built(const QWidget& monitor, const QStringList& templates)
    {
        // First pass: each template that is visible inside the window serves the first component.
        // A hidden template, such as the one not used for output 0, adds nothing.
        std::vector<T*> built;
        for (const QString& name : templates) {
            T* first = monitor.findChild<T*>(name);
            if (first && first->isVisibleTo(&monitor))
                built.push_back(first);
        }
        // If no template is visible, no clones are searched for and the result is empty. Once
        // something is found, the loop ends only at the first n with no clone under any template
        // name.
        for (int n = 1; !built.empty(); ++n) {
            T* clone = nullptr;
            for (const QString& name : templates)
                clone = clone ? clone : monitor.findChild<T*>(QStringLiteral("clone_%1%2").arg(n).arg(name));
            if (!clone)
                break;
            built.push_back(clone);
        }
        return built;
    }

    static std::vector<QLabel*> AnalogLabels(const QWidget& monitor)
    {
        return Built<QLabel>(monitor, {QStringLiteral("lblAn0")});
    }

    static std::vector<TRadioGroupBox*> OutputModeGroups(const QWidget& monitor)
    {
        return Built<TRadioGroupBox>(monitor, {QStringLiteral("rgLS0"), QStringLiteral("rgHL0")});
    }

    static std::vector<TPwmControl> PwmChannels(const QWidget& monitor)
    {
        const std::vector<QScrollBar*> bars = Built<QScrollBar>(monitor, {QStringLiteral("sbPWM0")});
        const std::vector<QLabel*> values = Built<QLabel>(monitor, {QStringLiteral("lblPWM0")});
        const std::vector<QLabel*> names = Built<QLabel>(monitor, {QStringLiteral("lblPWMName0")});
        EXPECT_EQ(values.size(), bars.size());
        EXPECT_EQ(names.size(), bars.size());
        std::vector<TPwmControl> channels;
        // Zips the three lists by index. The minimum keeps indexing in range even when the sizes
        // differ and the checks above fail.
        for (size_t j = 0; j < std::min({bars.size(), values.size(), names.size()}); ++j)
            channels.push_back({bars[j], values[j], names[j]});
        return channels;
    }

    static void ClickItem(const TRadioGroupBox& group, int item)
    {
        // Radio buttons inside a group are named after the group plus "Item" and the index, e.g.
        // "rgLS0Item2".
        In<QRadioButton>(group, group.objectName() + QStringLiteral("Item") + QString::number(item))->click();
    }

    static void Click(QWidget& widget)
    {
        const QPointF at(4, 4);
        // Only a left-button release at (4, 4) is delivered, straight to the widget with
        // sendEvent, without any press before it and without going through the event queue.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
    }

    // Mode commands the logger received for one output.
    size_t ModeCommands(int output) const
    {
        size_t count = 0;
        for (const test::TSimCommand& c : Sim().CommandsOf(cmdSetOutputMode))
            count += static_cast<uint8_t>(c.Params.at(0)) == output;
        return count;
    }
};

TEST_F(Monitor1FormTest, Model7OnFirmware314ShowsItsInputsAndOutputsAndSendsEveryMode)
{
    OpenConnected("ZKT R3.14");
    TfrmMonitor1& monitor = OpenMonitor();
    // The menu is triggered a second time just below to show that the existing window is reused.
    EXPECT_EQ(monitor.windowTitle(), "Trelwin - I/O Tests");
    ChildOf<QAction>(*window, QStringLiteral("IOTests1"))->trigger();
    EXPECT_EQ(frmMonitor1, &monitor);  // one window at most

    // Nine inputs in columns of 4, 4 and 1.
    const std::vector<QLabel*> labels = AnalogLabels(monitor);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0]->objectName(), "lblAn0");
    EXPECT_EQ(labels[0]->toolTip(), "Pin 16\nUsed for Front travel");
    // The third column is as far from the second as the second is from the first: x of label 8
    // equals x4 + (x4 - x0).
    EXPECT_EQ(labels[8]->x(), labels[4]->x() + labels[4]->x() - labels[0]->x());
    EXPECT_EQ(labels[5]->y(), labels[1]->y());
    // Six low-side outputs: the template serves output 0, the high-side template is hidden.
    const auto& groups = OutputModeGroups(monitor);
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[0]->objectName(), "rgLS0");
    EXPECT_FALSE(In<TRadioGroupBox>(monitor, QStringLiteral("rgHL0"))->isVisible());
    EXPECT_EQ(groups[1]->title(), "PWM_LS");
    EXPECT_EQ(groups[1]->Items(), (QStringList{"Inactive", "Active", "PWM", "Normal"}));
    // Item 3 of a PWM group is "Normal", the mode each output gets at connection.
    EXPECT_EQ(groups[1]->ItemIndex(), 3);
    EXPECT_EQ(PwmChannels(monitor).size(), 6u);
    EXPECT_EQ(PwmChannels(monitor)[5].NameLabel->text(), "LS4");

    // Connected: every output was set to "Normal", mode code 2.
    ASSERT_TRUE(test::ProcessUntil([&] {
        for (int o = 0; o < 6; ++o)
            if (Sim().OutputMode(o) != 2)
                return false;
        return true;
    }));
    EXPECT_FALSE(In<QLabel>(monitor, QStringLiteral("lblConnected"))->isVisible());
    // 600 raw counts is "2.930" volts; switching to absolute shows the raw count 600 itself.
    ASSERT_TRUE(test::ProcessUntil([&] { return labels[0]->text() == "2.930"; }));
    test::SaveScreenshot(monitor, "Monitor1Model7");
    In<QRadioButton>(monitor, QStringLiteral("rbAnInputAbs"))->click();
    EXPECT_EQ(labels[0]->text(), "600");

    // "Active" on output 2.
    ClickItem(*groups[2], 1);
    EXPECT_TRUE(test::ProcessUntil([&] { return Sim().OutputMode(2) == 1; }));

    // A duty chosen while "Normal" goes nowhere; "PWM" then sends it instead of a mode.
    QScrollBar* bar = PwmChannels(monitor)[1].ScrollBar;
    // The scroll bar is inverted: position 50 is 50 %, duty 512; position 0 is the top, 100 %,
    // duty 1024.
    bar->setValue(50);
    EXPECT_EQ(PwmChannels(monitor)[1].ValueLabel->text(), "50 %");
    ClickItem(*groups[1], 2);
    EXPECT_TRUE(test::ProcessUntil([&] { return Sim().Pwm(1) == 512; }));
    bar->setValue(0);
    EXPECT_TRUE(test::ProcessUntil([&] { return Sim().Pwm(1) == 1024; }));
    EXPECT_EQ(PwmChannels(monitor)[1].ValueLabel->text(), "100 %");
    // Choosing "PWM" and moving the bar send duties only, so output 1 still has just its
    // connection-time mode command.
    EXPECT_EQ(ModeCommands(1), 1u);  // only the one sent at the connection
    // -1 means output 0 never received a duty.
    EXPECT_EQ(Sim().Pwm(0), -1);
    test::SaveScreenshot(monitor, "Monitor1Pwm");
    monitor.resize(monitor.width() + 160, monitor.height() + 100);
    test::ProcessFor(50ms);
    test::SaveScreenshot(monitor, "Monitor1Large");

    // The digital inputs, read under a pause.
    Sim().SetDigitalInputs(0xA5);
    auto* panel = In<QLabel>(monitor, QStringLiteral("panDigInputs"));
    EXPECT_FALSE(panel->isVisible());
    Click(*In<QGroupBox>(monitor, QStringLiteral("GroupBox3")));
    EXPECT_TRUE(panel->isVisible());
    Click(*panel);
    EXPECT_EQ(panel->text(), "10100101");
    EXPECT_EQ(Sim().CommandsOf(cmdReadDigitalInputs).size(), 1u);
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(Monitor1FormTest, ALoggerThatDoesNotAnswerTheDigitalInputsLeavesThePanelAndPollingGoesOn)
{
    OpenConnected();
    TfrmMonitor1& monitor = OpenMonitor();
    auto* panel = In<QLabel>(monitor, QStringLiteral("panDigInputs"));
    Click(*In<QGroupBox>(monitor, QStringLiteral("GroupBox3")));
    Sim().SetDigitalInputs(0x0F);
    Click(*panel);
    EXPECT_EQ(panel->text(), "00001111");
    // The next read gets no answer: the panel keeps its last value, and the prompter shows the
    // transport's time-out text once.
    Sim().SetFaults({.WithholdReply = {cmdReadDigitalInputs}});
    Sim().SetDigitalInputs(0xF0);
    Click(*panel);
    EXPECT_EQ(panel->text(), "00001111");
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].toStdString(), served->TimeoutText());
    const int recorded = window->RecordBuffer()->Count();
    // More than two new records after the failed read show that polling resumed.
    EXPECT_TRUE(test::ProcessUntil([&] { return window->RecordBuffer()->Count() > recorded + 2; }));
}

TEST_F(Monitor1FormTest, Firmware313GetsDutiesButNoModeCommands)
{
    OpenConnected("ZKT R3.13");
    TfrmMonitor1& monitor = OpenMonitor();
    const auto& groups = OutputModeGroups(monitor);
    ClickItem(*groups[2], 1);
    // Position 75 is 25 %, so duty 256 arrives once "PWM" is chosen. Firmware 3.13 still gets no
    // mode command, even after a further 300 ms.
    PwmChannels(monitor)[0].ScrollBar->setValue(75);
    ClickItem(*groups[0], 2);
    EXPECT_TRUE(test::ProcessUntil([&] { return Sim().Pwm(0) == 256; }));
    test::ProcessFor(300ms);
    EXPECT_TRUE(Sim().CommandsOf(cmdSetOutputMode).empty());
}

TEST_F(Monitor1FormTest, AModelChangeClosesTheWindowAndTheNextOneIsBuiltForTheNewModel)
{
    OpenWithoutLogger();
    TController& controller = Controller();
    controller.Model = 7;
    controller.SetupDeviceModel();
    QPointer<TfrmMonitor1> monitor = &CreateMonitor();
    EXPECT_TRUE(In<QLabel>(*monitor, QStringLiteral("lblConnected"))->isVisible());
    EXPECT_EQ(OutputModeGroups(*monitor).size(), 6u);

    // A notification without a model change keeps it.
    controller.BeginUpdate();
    // The model is unchanged here, so a configuration notification leaves the same window in
    // place.
    controller.Notify(cfConfiguration);
    controller.EndUpdate();
    EXPECT_EQ(frmMonitor1, monitor.data());

    controller.Model = 5;
    controller.SetupDeviceModel();
    controller.BeginUpdate();
    controller.Notify(cfConfiguration);
    controller.EndUpdate();
    // Once the model changes, frmMonitor1 is cleared at once, and the window itself is deleted
    // later from the event loop.
    EXPECT_EQ(frmMonitor1, nullptr);
    EXPECT_TRUE(test::ProcessUntil([&] { return monitor.isNull(); }));
    controller.EndUpdate();  // the listener entry is gone: nothing reaches the freed window

    TfrmMonitor1& next = CreateMonitor();
    EXPECT_EQ(AnalogLabels(next).size(), 9u);
    // Model 5 builds its nine analog labels but no output groups, and hides the PWM box.
    EXPECT_TRUE(OutputModeGroups(next).empty());
    EXPECT_FALSE(In<QGroupBox>(next, QStringLiteral("gbPWM"))->isVisible());
}

TEST_F(Monitor1FormTest, AnInjectedOutputTableWithHighSideSharedAndPlainOutputs)
{
    OpenWithoutLogger();
    TController& controller = Controller();
    controller.Model = 7;
    controller.SetupDeviceModel();
    // Each entry is name, pin, high side, PWM capable, and the output whose channel it shares (-1
    // for none), as in the layout tests.
    controller.Outputs = {
        {"HS0", "10", 1, 1, -1}, {"LS1", "11", 0, 0, -1}, {"SH2", "12", 0, 1, 0},  {"HS3", "13", 1, 0, -1},
        {"OW4", "14", 0, 1, -1}, {"O5", "15", 0, 0, -1},  {"O6", "16", 0, 0, -1},  {"O7", "17", 0, 0, -1},
        {"O8", "18", 0, 0, -1},  {"O9", "19", 0, 0, -1},  {"O10", "20", 1, 1, -1}, {"O11", "21", 0, 0, -1},
    };
    TfrmMonitor1& monitor = CreateMonitor();
    const auto& groups = OutputModeGroups(monitor);
    ASSERT_EQ(groups.size(), 12u);
    // Output 0 is high side, so the rgHL0 template serves it with the PWM item list, and the
    // low-side template is hidden.
    EXPECT_EQ(groups[0]->objectName(), "rgHL0");
    EXPECT_EQ(groups[0]->Items(), (QStringList{"Low", "High", "PWM", "Normal"}));
    EXPECT_FALSE(In<TRadioGroupBox>(monitor, QStringLiteral("rgLS0"))->isVisible());
    EXPECT_EQ(groups[1]->objectName(), "clone_1rgLS0");
    EXPECT_EQ(groups[1]->Items(), (QStringList{"Inactive", "Active", "Normal"}));
    // Output 1 has no PWM item, so "Normal" sits at index 2.
    EXPECT_EQ(groups[1]->ItemIndex(), 2);
    EXPECT_EQ(groups[3]->objectName(), "clone_3rgHL0");
    EXPECT_EQ(groups[3]->Items(), (QStringList{"Low", "High", "Normal"}));
    EXPECT_EQ(groups[3]->toolTip(), "Pin 13\nNot used");
    // Outputs wrap after ten per row: group 10 starts a new row below group 9, back at the first
    // column.
    EXPECT_GE(groups[10]->y(), groups[9]->y() + groups[9]->height());  // rows of ten
    EXPECT_EQ(groups[10]->x(), groups[0]->x());
    // Three channels: HS0 with its sharer SH2, OW4, and O10.
    ASSERT_EQ(PwmChannels(monitor).size(), 3u);
    EXPECT_EQ(PwmChannels(monitor)[0].NameLabel->text(), "HS0 SH2");
    EXPECT_EQ(PwmChannels(monitor)[1].NameLabel->text(), "OW4");
    test::SaveScreenshot(monitor, "Monitor1Injected");

    // "PWM" on the sharer highlights the shared channel.
    ClickItem(*groups[2], 2);
    EXPECT_EQ(PwmChannels(monitor)[0].NameLabel->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(PwmChannels(monitor)[1].NameLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(Monitor1FormTest, ReadingsAboveTheRangeCountAsErrorsAndOnlyTheBuiltLabelsAreFilled)
{
    OpenWithoutLogger();
    TController& controller = Controller();
    controller.Model = 7;
    controller.SetupDeviceModel();
    TfrmMonitor1& monitor = CreateMonitor();
    controller.Connected = true;  // no transport: nothing is sent
    // 2000 lies above the range, so the refresh counts it as one error, yet the label still shows
    // 2000 in volts, 9.766.
    controller.Inputs[3].Raw = 2000;
    // The extra input has no label and is skipped without error.
    controller.Inputs.push_back(TEcuAnInput{1500, 0, ""});  // more channels than labels
    monitor.ControllerChanged(controller, cfConnection | cfLiveValues);
    EXPECT_EQ(monitor.Errors(), 1);
    auto* errors = In<QLabel>(monitor, QStringLiteral("lblErrorCount"));
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->text(), "1 errors");
    EXPECT_EQ(AnalogLabels(monitor)[3]->text(), "9.766");
    // Each refresh with live values counts again, so the error count becomes 2.
    monitor.ControllerChanged(controller, cfLiveValues);
    EXPECT_EQ(errors->text(), "2 errors");
    controller.Connected = false;
}

TEST_F(Monitor1FormTest, DutiesDisplayAndPositionComeBackFromTheSettingsAndAnOffScreenPositionCentres)
{
    OpenWithoutLogger();
    TController& controller = Controller();
    controller.Model = 7;
    controller.SetupDeviceModel();
    // Duties are stored as percentages; the bar position is 100 minus the percentage, so 30 %
    // gives position 70. Channel 2 has no entry and shows 0 %.
    SettingsIni->WriteInteger("PWM1", "Pos0", 30);
    SettingsIni->WriteInteger("PWM1", "Pos1", 75);
    SettingsIni->WriteBool("AnInputs", "Absolute", true);
    // The position is stored as x * 65536 + y: 100 * 65536 + 50 gives (100, 50).
    SettingsIni->WriteInteger("Monitor1", "Position", 100 * 65536 + 50);
    QPointer<TfrmMonitor1> monitor = &CreateMonitor();
    EXPECT_EQ(monitor->pos(), QPoint(100, 50));
    EXPECT_EQ(PwmChannels(*monitor)[0].ScrollBar->value(), 70);
    EXPECT_EQ(PwmChannels(*monitor)[0].ValueLabel->text(), "30 %");
    EXPECT_EQ(PwmChannels(*monitor)[1].ValueLabel->text(), "75 %");
    EXPECT_EQ(PwmChannels(*monitor)[2].ValueLabel->text(), "0 %");
    EXPECT_TRUE(In<QRadioButton>(*monitor, QStringLiteral("rbAnInputAbs"))->isChecked());

    // Position 90 is 10 %, which closing writes as Pos2 = 10, along with the new position 120 *
    // 65536 + 64.
    PwmChannels(*monitor)[2].ScrollBar->setValue(90);
    monitor->move(120, 64);
    In<QPushButton>(*monitor, QStringLiteral("btnClose"))->click();
    EXPECT_EQ(frmMonitor1, nullptr);
    EXPECT_EQ(SettingsIni->ReadInteger("PWM1", "Pos2", -1), 10);
    EXPECT_EQ(SettingsIni->ReadInteger("PWM1", "Pos0", -1), 30);
    EXPECT_EQ(SettingsIni->ReadInteger("Monitor1", "Position", 0), 120 * 65536 + 64);
    EXPECT_TRUE(SettingsIni->ReadBool("AnInputs", "Absolute", false));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A stored 0 (the top-left corner) and an x of 20000, which lies off the screen, both open the
    // window centred on the primary screen.
    for (int stored : {0, 20000 * 65536 + 50}) {
        SettingsIni->WriteInteger("Monitor1", "Position", stored);
        TfrmMonitor1& centred = CreateMonitor();
        EXPECT_EQ(centred.pos(),
                  QPoint((screen.width() - centred.width()) / 2, (screen.height() - centred.height()) / 2))
            << stored;
        centred.move(0, 0);
        centred.close();
        EXPECT_EQ(SettingsIni->ReadInteger("Monitor1", "Position", -1), 0);  // the corner opens centred next time
    }
}

}  // namespace
}  // namespace zkt
