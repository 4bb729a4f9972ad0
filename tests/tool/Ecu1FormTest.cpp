/*
 * Drives the main window TfrmEcu1 through Qt as a user would, against a simulated logger on a
 * pseudo-terminal or with no transport at all. Ecu1FormTest gives each test an empty settings
 * folder, registers the HIDComm and SComm transports, and routes dialogs and messages through a
 * TScriptedPrompter; a test queues an answer before the action that opens a dialog, then reads
 * what was asked. Most waits poll the event loop with ProcessUntil, because the link changes state
 * before the window hears of it. Tests that need exact stamps or viewer timeouts swap the window's
 * clock through options.TickCount. HandOverTest adds the link block shared with the viewer and a
 * test viewer that records the frames it receives.
 */
#include "Ecu1Form.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <fstream>

#include "DateTimeText.h"
#include "ECUClassesLink.h"
#include "Ecu1Widgets.h"
#include "EcuCommands.h"
#include "EcuInfoForm.h"
#include "HIDComm.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "SComm.h"
#include "SimLinkFixture.h"
#include "SimTransports.h"
#include "SrvrPorts.h"
#include "TempDir.h"
#include "TestViewer.h"
#include "ToolTestSupport.h"
#include "UiSyncQt.h"
#include "ViewerLink.h"

namespace zkt {
namespace {

using namespace std::chrono_literals;

// The window's clock in the tests that control time.
std::atomic<uint32_t> fakeNow = 0;
// Only reads the clock; tests set fakeNow before each update, so sample stamps and the time base
// are fixed numbers.
uint32_t FakeTick() { return fakeNow; }
// A clock on which every look costs a second.
uint32_t RushingTick() { return fakeNow += 1000; }

// The process id and a per-process counter keep names apart between test processes running side by
// side and between fixtures in one process.
std::string UniqueName(const char* what)
{
    static int count = 0;
    return "/zkt-test-" + std::string(what) + "." + std::to_string(getpid()) + "." + std::to_string(++count);
}

class Ecu1FormTest : public testing::Test {
protected:
    // Settings and transports are set up before each test, and each fixture gets its own link
    // block name, so no two fixtures share a block.
    Ecu1FormTest()
    {
        StartSettings("ZKTPro");
        RegisterHIDComm();
        RegisterSComm();
        options.LinkBlockName = UniqueName("link");
    }

    // The window is destroyed before GlobalComm and SettingsIni are cleared, so it never runs with
    // either one gone.
    ~Ecu1FormTest() override
    {
        window.reset();
        GlobalComm = nullptr;
        SettingsIni.reset();
    }

    // A simulated logger on a pseudo-terminal; returns its port name.
    std::string ServeOnPty()
    {
        // Each call replaces any logger served before.
        served = test::ServeLogger("COM");
        test::TImageFields image;
        image.Record.FrontTravel = 0.12f;  // metres
        image.Record.RearTravel = 0.15f;
        served->Sim.SetConfigImage(test::SimImage(image));
        // Nine analog readings feed the live display.
        served->Sim.SetAnalog({600, 500, 400, 300, 700, 900, 800, 100, 200});
        return served->MakeChannel()->GetPortName();
    }

    void Open()
    {
        // The window reads its settings and placement when it is constructed, so settings must be
        // written before this call.
        window = std::make_unique<TfrmEcu1>(options);
        window->show();
    }

    template <typename T>
    T* Child(const char* name) const
    {
        // A missing child is recorded as a failure that names it, and nullptr is still returned.
        T* child = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Panel 0 of the status bar carries the connection text.
    QString Status() const { return Child<TOwnerDrawStatusBar>("StatusBar1")->PanelText(0); }
    QString LabelText(const char* name) const { return Child<QLabel>(name)->text(); }
    // Reads the link's own flag, which can change before the window has been told.
    bool Connected() const { return GlobalController && GlobalController->Connected; }
    QString ParamText(uint8_t param, uint8_t unit) const
    {
        std::string text;
        GlobalController->ParamText(param, unit, text);
        // ParamText gives code page 1252 text, converted here so that it compares with the UTF-8
        // label text.
        return QString::fromStdString(Cp1252ToUtf8(text));
    }

    test::TempDir dir;  // the settings folder: no settings file at first
    TUiSyncWake wake;
    TScriptedPrompter prompter;
    TPrompterOverride usePrompter{prompter};
    TEcu1Options options;
    std::unique_ptr<test::TServedLogger> served;
    std::unique_ptr<TfrmEcu1> window;
};

TEST_F(Ecu1FormTest, FirstStartWithoutSettingsIsCentredInCmAndKmhOnUsbWithTheDeviceEntriesOff)
{
    Open();
    EXPECT_EQ(window->windowTitle(), "ZKT v1.2");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With no settings the window is centred on the primary screen.
    EXPECT_EQ(window->x(), (screen.width() - window->width()) / 2);
    EXPECT_EQ(window->y(), (screen.height() - window->height()) / 2);
    EXPECT_EQ(window->GetTravelUnit(), euCm);
    EXPECT_EQ(window->GetSpeedUnit(), euKmh);
    EXPECT_TRUE(Child<QRadioButton>("rbTravelcm")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("rbKmh")->isChecked());
    EXPECT_EQ(Status(), "No ZKT on USB");
    EXPECT_EQ(Child<TOwnerDrawStatusBar>("StatusBar1")->PanelText(1), "No file");
    for (const char* name : {"actConfig", "actEcuInfo", "actLoggedData", "IOTests1", "PhysicalConfiguration1",
                             "Ecuinformation1", "mnuLog"})
        EXPECT_FALSE(Child<QAction>(name)->isEnabled()) << name;
    EXPECT_TRUE(Child<QAction>("actFirmwareUpdate")->isEnabled());
    EXPECT_EQ(Child<QAction>("actFirmwareUpdate")->toolTip(), "Update firmware");
    EXPECT_EQ(Child<QAction>("actFirmwareUpdate")->statusTip(), "Load firmware file in ECU");
    EXPECT_FALSE(Child<QAction>("actOnLine")->isVisible());
    EXPECT_FALSE(Child<QToolButton>("btnRecord")->isVisible());
    EXPECT_FALSE(Child<QLabel>("Image1")->pixmap().isNull());  // the JPEG decoded
    test::SaveScreenshot(*window, "MainWindowNotConnected");

    window->close();
    // Units are stored as codes: 16 for centimetres and 14 for km/h.
    EXPECT_EQ(SettingsIni->ReadInteger("DisplayUnits", "SuspensionTravel", 0), 16);
    EXPECT_EQ(SettingsIni->ReadInteger("DisplayUnits", "Speed", 0), 14);
    EXPECT_EQ(SettingsIni->ReadInteger("Main", "Width", 0), window->width());
    EXPECT_EQ(SettingsIni->ReadInteger("Main", "State", -1), 0);
    EXPECT_EQ(SettingsIni->ReadString("Comm", "SerialPort", "none"), "none");  // written only when picked
}

TEST_F(Ecu1FormTest, ConnectsToTheLoggerOnThePortOfTheSettingsAndShowsItsLiveValuesInEachUnit)
{
    const std::string port = ServeOnPty();
    SettingsIni->WriteString("Comm", "SerialPort", port);
    Open();
    // Before the logger answers, the status names the port with no logger found on it.
    EXPECT_EQ(Status(), QString::fromStdString("No ZKT on " + port));
    EXPECT_EQ(GlobalComm->GetReadTimeout(), 500);
    // The flash address label fills on the first live update, so after this wait both the link and
    // the display are ready.
    ASSERT_TRUE(test::ProcessUntil([&] { return Connected() && !LabelText("lblFlashAddr").isEmpty(); }));
    EXPECT_EQ(Status(), QString::fromStdString("ZKT R3.14 on " + port));
    for (const char* name : {"actConfig", "actEcuInfo", "actLoggedData", "IOTests1"})
        EXPECT_TRUE(Child<QAction>(name)->isEnabled()) << name;

    // Clicking a unit re-runs the live display at once.
    const std::pair<const char*, uint8_t> travelUnits[] = {
        {"rbTravelmm", euMm}, {"rbTravelInches", euInch}, {"rbTravelcm", euCm}};
    for (const auto& [button, unit] : travelUnits) {
        // Each click redraws at once, so the labels already match ParamText in the new unit
        // without further events.
        Child<QRadioButton>(button)->click();
        EXPECT_EQ(window->GetTravelUnit(), unit);
        EXPECT_EQ(LabelText("lblFrontTravel"), ParamText(epFrontTravel, unit)) << button;
        EXPECT_EQ(LabelText("lblRearTravel"), ParamText(epRearTravel, unit)) << button;
    }
    const std::pair<const char*, uint8_t> speedUnits[] = {{"rbMih", euMph}, {"rbTps", euTps}, {"rbKmh", euKmh}};
    for (const auto& [button, unit] : speedUnits) {
        Child<QRadioButton>(button)->click();
        EXPECT_EQ(window->GetSpeedUnit(), unit);
        EXPECT_EQ(LabelText("lblFrontSpeed"), ParamText(epFrontSpeed, unit)) << button;
        // For the rear speed only the unit text is checked.
        EXPECT_TRUE(LabelText("lblRearSpeed").endsWith(QString::fromStdString(std::string(EcuUnits[unit].Text))));
    }
    EXPECT_EQ(LabelText("lblVerticalAccel"), ParamText(epVerticalAccel, euG));
    EXPECT_EQ(LabelText("lblFrontAccel"), ParamText(epFrontAccel, euG));
    EXPECT_EQ(LabelText("lblLateralAccel"), ParamText(epLateralAccel, euG));
    EXPECT_TRUE(LabelText("lblBattery").contains(" remaining"));
    EXPECT_EQ(LabelText("lblLogger"), " 0% full, 31 min. remaining");  // 2 MiB at 20 ms a sample
    EXPECT_EQ(LabelText("lblFlashAddr"), "00000000");
    EXPECT_GT(window->RecordBuffer()->Count(), 0);
    test::SaveScreenshot(*window, "MainWindowConnected");
    // The live values at the smallest size and larger, so that the pictures show them readable.
    const QSize designSize = window->size();
    auto* panel = Child<QWidget>("panRunState");
    // At the minimum size the panel shrinks below its 200-pixel design height; the radio buttons'
    // text widths are then checked at that size.
    window->resize(window->minimumSize());
    ASSERT_TRUE(test::ProcessUntil([&] { return panel->height() < 200; }));
    test::SaveScreenshot(*window, "MainWindowConnectedSmall");
    for (QRadioButton* button : panel->findChildren<QRadioButton*>()) {  // the unit texts stay whole
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect text = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // Each unit button's whole text must fit inside its contents rectangle.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), text.width())
            << button->objectName().toStdString();
    }
    // One and a half times the design size, for the large screenshot.
    window->resize(designSize * 3 / 2);
    ASSERT_TRUE(test::ProcessUntil([&] { return panel->height() > 200; }));
    test::SaveScreenshot(*window, "MainWindowConnectedLarge");
    window->resize(designSize);

    // The firmware update window has the logger to itself while it is open; polling runs again
    // after it has closed.
    prompter.AnswerDialog([&](QDialog& flash) {
        flash.findChild<QTimer*>("timConnect")->stop();  // the window's own probes
        // With the dialog's own probes stopped, no new byte in 600 ms shows that the window's
        // polling pauses while the dialog is open.
        const uint64_t received = served->Sim.BytesReceived();
        test::ProcessFor(600ms);
        EXPECT_EQ(served->Sim.BytesReceived(), received);
        flash.close();
        return int(QDialog::Rejected);
    });
    Child<QAction>("actFirmwareUpdate")->trigger();
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].Text, "frmFlash");
    const int recorded = window->RecordBuffer()->Count();
    // New live samples after the dialog closes show that polling has resumed.
    EXPECT_TRUE(test::ProcessUntil([&] { return window->RecordBuffer()->Count() > recorded; }));

    // The device information names the logger, its port and the configuration's time stamp.
    prompter.AnswerDialog([](QDialog& info) {
        test::SaveScreenshot(info, "EcuInfo");
        const QString text = info.findChild<QPlainTextEdit*>("memoInfo")->toPlainText();
        EXPECT_TRUE(text.startsWith("ZKT R3.14 on /dev/")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ecu configuration/adjustments were last loaded on\n")) << text.toStdString();
        return int(QDialog::Accepted);
    });
    // A click on the status bar opens the device information.
    Child<TOwnerDrawStatusBar>("StatusBar1")->clicked();
    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_EQ(prompter.Asked()[1].Text, "frmEcuInfo");
}

// The configuration's time stamp shows date and time as the windows do, and at exactly midnight
// its date alone.
TEST(TfrmEcuInfo, TheLastLoadedTimeShowsItsDateAloneAtMidnight)
{
    const TDateTime loaded = EncodeDateTime(2026, 12, 15, 4, 22, 33);
    // A time of day shows date and time as DateTimeText gives them.
    EXPECT_EQ(FormatConfigTime(loaded), DateTimeText(loaded));
    const TDateTime midnight = EncodeDateTime(2026, 12, 15);
    EXPECT_EQ(FormatConfigTime(midnight), DateText(midnight));
    // The smallest step past midnight is shown with its time.
    const TDateTime justAfter = EncodeDateTime(2026, 12, 15, 0, 0, 0, 1);
    EXPECT_EQ(FormatConfigTime(justAfter), DateTimeText(justAfter));
}

TEST_F(Ecu1FormTest, AnEmptyPortSettingAsksForThePortAndCancellingLeavesNoTransport)
{
    // An empty setting brings up the port dialog; no answer is queued, and the test expects that
    // to act as a cancel.
    SettingsIni->WriteString("Comm", "SerialPort", "");
    Open();
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].Text, "frmSelectComm");
    EXPECT_EQ(GlobalComm, nullptr);
    EXPECT_EQ(Status(), "No communication port defined");
    EXPECT_FALSE(Child<QAction>("actOnLine")->isEnabled());
    EXPECT_FALSE(Child<QAction>("actOnLine")->isChecked());
    // Nothing is written back: the empty setting stays.
    EXPECT_EQ(SettingsIni->ReadString("Comm", "SerialPort", "none"), "");
}

TEST_F(Ecu1FormTest, ThePortPickedAtStartIsStoredAndConnected)
{
    const std::string port = ServeOnPty();
    SettingsIni->WriteString("Comm", "SerialPort", "");
    prompter.AnswerDialog([&](QDialog& dialog) {
        // The prompter hands over the dialog as a QDialog; here it is the port selection form.
        auto& select = static_cast<TfrmSelectComm&>(dialog);
        // The port list holds only the machine's serial ports; the pseudo-terminal is picked
        // as a name, the way it would be when listed.
        auto* group = dialog.findChild<TRadioGroup*>("rgSPorts");
        group->SetItems(group->Items() << QString::fromStdString(port));
        select.SelectPort(QString::fromStdString(port));
        return int(QDialog::Accepted);
    });
    Open();
    // The picked port is stored before the link connects.
    EXPECT_EQ(SettingsIni->ReadString("Comm", "SerialPort", ""), port);
    EXPECT_TRUE(test::ProcessUntil([&] { return Connected(); }));
}

TEST_F(Ecu1FormTest, SelectingAnotherPortReplacesTheTransportAndConnectsThere)
{
    SettingsIni->WriteString("Comm", "SerialPort", "USB");
    Open();
    const std::string port = ServeOnPty();
    prompter.AnswerDialog([&](QDialog& dialog) {
        auto* group = dialog.findChild<TRadioGroup*>("rgSPorts");
        EXPECT_EQ(group->ItemIndex(), 0);  // the current transport, USB, is preselected
        group->SetItems(group->Items() << QString::fromStdString(port));
        static_cast<TfrmSelectComm&>(dialog).SelectPort(QString::fromStdString(port));
        return int(QDialog::Accepted);
    });
    Child<QAction>("actSelectComm")->trigger();
    // Accepting replaces the transport at once with one on the picked port, with the same 500 ms
    // read timeout.
    EXPECT_EQ(SettingsIni->ReadString("Comm", "SerialPort", ""), port);
    EXPECT_EQ(GlobalComm->GetPortName(), port);
    EXPECT_EQ(GlobalComm->GetReadTimeout(), 500);
    EXPECT_EQ(Status(), QString::fromStdString("No ZKT on " + port));
    EXPECT_TRUE(test::ProcessUntil([&] { return Connected(); }));
}

TEST_F(Ecu1FormTest, AutoConnectShowsTheConnectButtonAndStopsPollingOnEverySecondUse)
{
    Open();
    QAction* autoConnect = Child<QAction>("actAutoConnect");
    QAction* onLine = Child<QAction>("actOnLine");
    // In automatic mode the Connect action is hidden and the controller polls; each further
    // trigger flips the mode.
    autoConnect->trigger();
    EXPECT_TRUE(autoConnect->isChecked());
    EXPECT_FALSE(onLine->isVisible());
    EXPECT_TRUE(GlobalController->Active);
    autoConnect->trigger();
    EXPECT_TRUE(onLine->isVisible());
    EXPECT_TRUE(onLine->isEnabled());  // a transport and no logger: there is something to try
    EXPECT_TRUE(Child<QToolButton>("btnOnLine")->isVisible());
    EXPECT_FALSE(GlobalController->Active);
    autoConnect->trigger();
    EXPECT_FALSE(onLine->isVisible());
    EXPECT_TRUE(GlobalController->Active);
}

// Clicks aimed at "View recorded data" must not land on "Clear" because the dot above them blinks.
TEST_F(Ecu1FormTest, TheLiveDotBlinksWithoutMovingTheRecordingButtons)
{
    Open();
    // Four live updates each toggle the dot, and no geometry may move between lit and unlit, so
    // the layout never shifts.
    auto* dot = Child<TShape>("shpRun");
    auto* view = Child<QToolButton>("btnShowRecorded");
    auto* clear = Child<QToolButton>("btnClearLog");
    // Lets the first layout settle before the reference geometries are taken.
    test::ProcessFor(50ms);
    const QRect dotAt = dot->geometry(), viewAt = view->geometry(), clearAt = clear->geometry();
    bool lit = dot->IsLit();
    for (int update = 0; update < 4; ++update) {
        // A live update is what toggles the dot.
        window->ControllerChanged(*window->Controller(), cfLiveValues);
        test::ProcessFor(50ms);  // the layout has had its turn
        EXPECT_NE(dot->IsLit(), lit) << update;
        lit = dot->IsLit();
        EXPECT_TRUE(dot->isVisible());
        EXPECT_EQ(dot->geometry(), dotAt) << update;
        EXPECT_EQ(view->geometry(), viewAt) << update;
        EXPECT_EQ(clear->geometry(), clearAt) << update;
        test::SaveScreenshot(*Child<QWidget>("panDataLog"), lit ? "RecordingToolsDotOn" : "RecordingToolsDotOff");
    }
}

// What the user does to the link, and what "Connect" and the connection-bound entries then show.
enum class TLinkStep { AutoConnect, Connect, LoggerSilent, LoggerBack, SelectServedPort };

// The expected state after a step: whether the link is up, and whether Connect is shown, enabled
// and held down.
struct TConnectExpect {
    bool Connected;
    bool Shown, Enabled, Down;  // "Connect"
};

struct TConnectCase {
    const char* Name;
    bool StartConnected;  // on the simulated logger, else without a transport
    std::vector<std::pair<TLinkStep, TConnectExpect>> Steps;
};

TEST_F(Ecu1FormTest, AnySequenceOfConnectCommandsLeavesTheButtonsRightForTheLink)
{
    using enum TLinkStep;
    // Each case opens a fresh window and applies its steps in order, checking the buttons after
    // every one.
    const TConnectCase cases[] = {
        {"manual mode: a loss stops polling, Connect connects again",
         true,
         {{AutoConnect, {true, false, false, true}},
          {AutoConnect, {true, true, false, true}},
          {LoggerSilent, {false, true, true, false}},
          {LoggerBack, {false, true, true, false}},  // nothing polls until Connect
          {Connect, {true, true, false, true}},
          {AutoConnect, {true, false, false, true}}}},
        {"no transport: Connect waits for a port, and finds nothing on a silent logger",
         false,
         {{AutoConnect, {false, false, false, false}},
          {AutoConnect, {false, true, false, false}},
          {SelectServedPort, {false, true, true, false}},
          {Connect, {true, true, false, true}},
          {LoggerSilent, {false, true, true, false}},
          {LoggerBack, {false, true, true, false}},
          {Connect, {true, true, false, true}},
          {LoggerSilent, {false, true, true, false}},
          {Connect, {false, true, true, false}}}},  // up again, to be tried again
        {"automatic again: the link reconnects by itself",
         true,
         {{AutoConnect, {true, false, false, true}},
          {AutoConnect, {true, true, false, true}},
          {AutoConnect, {true, false, false, true}},
          {LoggerSilent, {false, false, false, false}},  // a hidden action is never enabled
          {AutoConnect, {false, true, true, false}},
          {LoggerBack, {true, true, false, true}}}},  // still trying since the loss came in automatic mode
    };
    for (const TConnectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string port = ServeOnPty();
        // Without StartConnected the port setting is empty, so the window starts with no
        // transport.
        SettingsIni->WriteString("Comm", "SerialPort", c.StartConnected ? port : "");
        Open();
        // Waits until the status bar shows a logger exactly when the case starts connected.
        ASSERT_TRUE(test::ProcessUntil([&] { return Status().startsWith("ZKT R") == c.StartConnected; }));
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            const auto& [step, expect] = c.Steps[i];
            switch (step) {
            case AutoConnect: Child<QAction>("actAutoConnect")->trigger(); break;
            case Connect: {
                // Counts identify commands before the click, so a failed search shows up as two
                // more arriving.
                const size_t asked = served->Sim.CommandsOf(cmdIdentify).size();
                Child<QToolButton>("btnOnLine")->click();
                // The button is up at once; the search has failed when it asks a second time.
                if (!expect.Connected) {
                    ASSERT_TRUE(test::ProcessUntil([&] {
                        return served->Sim.CommandsOf(cmdIdentify).size() >= asked + 2;
                    })) << "step "
                        << i;
                }
                break;
            }
            // A silent logger stops answering, which the link takes as a loss.
            case LoggerSilent: served->Sim.SetFaults({.Silent = true}); break;
            case LoggerBack:
                served->Sim.SetFaults({});
                test::ProcessFor(1s);  // time enough to identify, were anything polling
                break;
            case SelectServedPort:
                prompter.AnswerDialog([&](QDialog& dialog) {
                    auto* group = dialog.findChild<TRadioGroup*>("rgSPorts");
                    group->SetItems(group->Items() << QString::fromStdString(port));
                    static_cast<TfrmSelectComm&>(dialog).SelectPort(QString::fromStdString(port));
                    return int(QDialog::Accepted);
                });
                Child<QAction>("actSelectComm")->trigger();
                break;
            }
            // The link's own flag changes before the window hears of it; the status bar shows when it has.
            ASSERT_TRUE(test::ProcessUntil([&, connected = expect.Connected] {
                return Connected() == connected && Status().startsWith("ZKT R") == connected;
            })) << "step "
                << i;
            QAction* onLine = Child<QAction>("actOnLine");
            EXPECT_EQ(onLine->isVisible(), expect.Shown) << "step " << i;
            EXPECT_EQ(Child<QToolButton>("btnOnLine")->isVisible(), expect.Shown) << "step " << i;
            EXPECT_EQ(onLine->isEnabled(), expect.Enabled) << "step " << i;
            EXPECT_EQ(onLine->isChecked(), expect.Down) << "step " << i;
            // The menu entry Connected1 follows the Connect action's enabled state.
            EXPECT_EQ(Child<QAction>("Connected1")->isEnabled(), expect.Enabled) << "step " << i;
            for (const char* name : {"actConfig", "actEcuInfo", "actLoggedData", "IOTests1"})
                EXPECT_EQ(Child<QAction>(name)->isEnabled(), expect.Connected) << name << " step " << i;
            if (expect.Shown)
                test::SaveScreenshot(*Child<QWidget>("panTools"), expect.Down ? "ConnectDown" : "ConnectUp");
        }
        // Each case tears down its window, transport and served logger, so the next ServeOnPty and
        // Open start afresh.
        window.reset();
        GlobalComm = nullptr;
        served.reset();
    }
}

// State uses the stored codes 0 for normal, 1 for minimised and 2 for maximised.
struct TPlacementCase {
    int Width, Height, Left, Top, State;
    bool Centred;
    Qt::WindowStates Expected;
};

TEST_F(Ecu1FormTest, WindowPlacementComesBackFromTheSettings)
{
    const TPlacementCase cases[] = {
        {0, 400, 10, 20, 2, true, Qt::WindowNoState},  // no width: design size, centred
        {700, 400, 10, 20, 0, false, Qt::WindowNoState},
        {700, 400, 10, 20, 1, false, Qt::WindowNoState},  // minimised opens normal
        {700, 400, 10, 20, 2, false, Qt::WindowMaximized},
    };
    for (const TPlacementCase& c : cases) {
        SettingsIni->WriteInteger("Main", "Width", c.Width);
        SettingsIni->WriteInteger("Main", "Height", c.Height);
        SettingsIni->WriteInteger("Main", "Left", c.Left);
        SettingsIni->WriteInteger("Main", "Top", c.Top);
        SettingsIni->WriteInteger("Main", "State", c.State);
        // Placement is applied at construction, so the state is checked before the window is
        // shown.
        window = std::make_unique<TfrmEcu1>(options);
        EXPECT_EQ(window->windowState(), c.Expected) << c.State;
        if (c.Centred) {
            // Width 0 counts as no stored placement: the window keeps its design width of 593 and
            // is centred.
            EXPECT_EQ(window->width(), 593);
        } else {
            EXPECT_EQ(window->normalGeometry(), QRect(c.Left, c.Top, c.Width, c.Height)) << c.State;
        }
        window.reset();
        GlobalComm = nullptr;
    }
}

TEST_F(Ecu1FormTest, AnUnknownUnitKeepsTheDesignChoiceAndTheClosedStateIsStored)
{
    // 99 is no known travel unit; 18 is the stored code for mph.
    SettingsIni->WriteInteger("DisplayUnits", "SuspensionTravel", 99);
    SettingsIni->WriteInteger("DisplayUnits", "Speed", 18);
    Open();
    EXPECT_TRUE(Child<QRadioButton>("rbTravelcm")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("rbMih")->isChecked());
    window->showMaximized();
    window->close();
    // After close the design's cm is stored again as 16, and the maximised state as 2.
    EXPECT_EQ(SettingsIni->ReadInteger("DisplayUnits", "SuspensionTravel", 0), 16);
    EXPECT_EQ(SettingsIni->ReadInteger("DisplayUnits", "Speed", 0), 18);
    EXPECT_EQ(SettingsIni->ReadInteger("Main", "State", 0), 2);
}

TEST_F(Ecu1FormTest, TheLiveValuePanelStretchesPositionsAndScalesTextByTheSmallerRatio)
{
    Open();
    auto* panel = Child<QWidget>("panRunState");
    const QSize design = panel->size();
    // The panel's design size is the base for both the stretching and the font scale.
    ASSERT_EQ(design, QSize(560, 200));
    auto* flash = Child<QLabel>("lblFlashAddr");
    const QRect flashDesign = flash->geometry();

    // Twice as wide at the design height: positions stretch across, the font stays.
    window->resize(window->width() + design.width(), window->height());
    ASSERT_TRUE(test::ProcessUntil([&] { return panel->width() == 2 * design.width(); }));
    EXPECT_EQ(panel->font().pixelSize(), 14);
    EXPECT_EQ(flash->font().pixelSize(), 14);
    EXPECT_EQ(flash->x(), 2 * flashDesign.x());
    EXPECT_EQ(flash->y(), flashDesign.y());
    // The background picture covers the whole panel at any size.
    EXPECT_EQ(Child<QLabel>("Image1")->geometry(), panel->rect());
    test::SaveScreenshot(*window, "MainWindowWide");

    // One and a half times both ways: everything grows, the text with it.
    window->resize(window->width() - design.width() + design.width() / 2, window->height() + design.height() / 2);
    ASSERT_TRUE(test::ProcessUntil([&] { return panel->height() == 300; }));
    EXPECT_EQ(panel->font().pixelSize(), 21);
    EXPECT_EQ(Child<QGroupBox>("gbMisc")->font().pixelSize(), 21);
    EXPECT_EQ(Child<QLabel>("lblLoggerFull")->font().pixelSize(), 21);
    test::SaveScreenshot(*window, "MainWindowLarge");
}

TEST_F(Ecu1FormTest, LiveSamplesAreStampedInTenthsOfASecondFromTheTimeBaseHalvesToEven)
{
    // The time base is the clock at Open, 5000 ms.
    options.TickCount = FakeTick;
    fakeNow = 5000;
    Open();
    TController& controller = *window->Controller();
    // 1049 ms is 10.49 tenths, giving 10; 1050 ms is 10.5, giving 10, the even neighbour; 1150 ms
    // is 11.5, giving 12.
    for (uint32_t elapsed : {1049u, 1050u, 1150u}) {
        fakeNow = 5000 + elapsed;
        window->ControllerChanged(controller, cfLiveValues);
    }
    const TDataLogDynArray& buffer = *window->RecordBuffer();
    ASSERT_EQ(buffer.Count(), 3);
    TLogSample s{};
    const uint32_t expected[] = {10, 10, 12};
    for (int i = 0; i < 3; ++i) {
        buffer.GetRecord(i, s);
        EXPECT_EQ(s.Tick, expected[i]) << i;
    }
    // Clear starts the time base again.
    fakeNow = 9000;
    // Clear sets the time base to 9000, so a sample at 9200 is 200 ms, or 2 tenths.
    Child<QToolButton>("btnClearLog")->click();
    EXPECT_EQ(buffer.Count(), 0);
    fakeNow = 9200;
    window->ControllerChanged(controller, cfLiveValues);
    buffer.GetRecord(0, s);
    EXPECT_EQ(s.Tick, 2u);
}

TEST_F(Ecu1FormTest, UnitButtonsBeforeTheFirstLiveUpdateChangeNothingUntilIt)
{
    Open();
    // Before any live values exist, the click neither records a sample nor fills the labels.
    Child<QRadioButton>("rbMih")->click();
    EXPECT_EQ(window->RecordBuffer()->Count(), 0);
    EXPECT_TRUE(LabelText("lblFrontSpeed").isEmpty());
    window->ControllerChanged(*window->Controller(), cfLiveValues);
    EXPECT_EQ(LabelText("lblFrontSpeed"), ParamText(epFrontSpeed, euMph));
    Child<QRadioButton>("rbKmh")->click();  // now it runs the display, and records one more
    // The first update and the re-run each add one sample.
    EXPECT_EQ(window->RecordBuffer()->Count(), 2);
}

TEST_F(Ecu1FormTest, TheLoggingStatePointerMovesOnlyWhenItsLabelChanges)
{
    Open();
    TController& controller = *window->Controller();
    auto* pointer = Child<QLabel>("lblLoggerPointer");
    auto* prePost = Child<QLabel>("lblLoggerPrePostLogging");
    // LoggingState selects a state label: 1 marks pre/post logging and 4 marks full.
    controller.Live.LoggingState = 1;
    window->ControllerChanged(controller, cfLiveValues);
    EXPECT_EQ(pointer->y(), prePost->y());
    EXPECT_TRUE(prePost->autoFillBackground());
    EXPECT_FALSE(Child<QLabel>("lblLoggerStopped")->autoFillBackground());
    controller.Live.LoggingState = 4;
    window->ControllerChanged(controller, cfLiveValues);
    EXPECT_EQ(pointer->y(), Child<QLabel>("lblLoggerFull")->y());
    EXPECT_FALSE(prePost->autoFillBackground());
    controller.Live.LoggingState = 9;  // outside the list: the pointer stays
    window->ControllerChanged(controller, cfLiveValues);
    EXPECT_EQ(pointer->y(), Child<QLabel>("lblLoggerFull")->y());
}

TEST_F(Ecu1FormTest, TheAboutBoxShowsItsVersion)
{
    Open();
    prompter.AnswerDialog([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), "Tolvan Trelwin - About");
        EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), "Version 1.2");
        test::SaveScreenshot(box, "AboutBox");
        return int(QDialog::Accepted);
    });
    Child<QAction>("AboutKovant1")->trigger();
    EXPECT_EQ(prompter.Asked().size(), 1u);
}

// ---- Hand-over to the viewer ----

class HandOverTest : public Ecu1FormTest {
protected:
    HandOverTest()
    {
        SettingsIni->WriteString("Comm", "SerialPort", "");  // no transport: nothing changes the controller
        // A clock the test sets lets Record stamp samples at chosen times.
        options.TickCount = FakeTick;
        fakeNow = 0;
    }

    // Each time sets the clock and triggers a live update, adding one sample stamped in tenths
    // from time 0, so 300 ms is stamped 3.
    void Record(std::initializer_list<uint32_t> times)
    {
        for (uint32_t t : times) {
            fakeNow = t;
            window->ControllerChanged(*window->Controller(), cfLiveValues);
        }
    }

    // The controller's definition as the viewer should receive it in the first frame.
    std::vector<uint8_t> Definition() const
    {
        TMemoryStream stream;
        window->Controller()->SaveToStream(stream);
        return stream.Bytes();
    }

    // The raw record buffer, 22 bytes a sample as the hand-over tests expect.
    std::vector<uint8_t> Samples() const
    {
        const auto bytes = window->RecordBuffer()->Bytes();
        return {bytes.begin(), bytes.end()};
    }

    // The viewer's side of the link block.
    std::unique_ptr<TViewerLinkBlock> ViewerBlock() const { return TViewerLinkBlock::Open(options.LinkBlockName); }

    // Starts at 0x40000000 plus the process id mod 0x100000 times 16 and counts up, so processes
    // with different remainders draw different ids for their first sixteen calls.
    static uint32_t ViewerId()
    {
        static uint32_t next = 0x40000000u + static_cast<uint32_t>(getpid()) % 0x100000u * 16;
        return ++next;
    }
};

TEST_F(HandOverTest, ARunningViewerGetsTheDefinitionIsShownAndThenGetsAllSamples)
{
    Open();
    Record({100, 300, 500});
    const uint32_t id = ViewerId();
    test::TTestViewer viewer(id);
    // The test viewer listens under this id, and writing the id into the block stands for a viewer
    // that is already running.
    ViewerBlock()->SetViewerWindow(id);
    Child<QToolButton>("btnShowRecorded")->click();
    // No message box appears, so the hand-over succeeded.
    EXPECT_TRUE(prompter.Messages().empty());
    const auto frames = viewer.Frames();
    // Three frames in order: the definition, a show-window request, then the samples.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].Message, kCopyDataMessage);
    EXPECT_EQ(frames[0].DwData, 27190u);
    EXPECT_EQ(frames[0].Bytes, Definition());
    EXPECT_EQ(std::string(frames[0].Bytes.begin(), frames[0].Bytes.begin() + 7), "ZKT2cr0");
    EXPECT_EQ(frames[1].Message, kShowWindowMessage);
    EXPECT_EQ(frames[2].Message, kCopyDataMessage);
    EXPECT_EQ(frames[2].DwData, 31316u);
    // Three samples of 22 bytes each.
    EXPECT_EQ(frames[2].Bytes.size(), 3u * 22);
    EXPECT_EQ(frames[2].Bytes, Samples());
    EXPECT_EQ(frames[2].Bytes[22], 3);              // the second sample's tick, 300 ms
    EXPECT_EQ(window->RecordBuffer()->Count(), 3);  // the recording stays for the next hand-over
}

TEST_F(HandOverTest, AnEmptyRecordingStillSendsTheSampleBlock)
{
    Open();
    Record({100});
    Child<QToolButton>("btnClearLog")->click();
    const uint32_t id = ViewerId();
    test::TTestViewer viewer(id);
    ViewerBlock()->SetViewerWindow(id);
    Child<QToolButton>("btnShowRecorded")->click();
    const auto frames = viewer.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].DwData, 31316u);
    EXPECT_TRUE(frames[2].Bytes.empty());
}

TEST_F(HandOverTest, AViewerStartedWithLsGetsBothMessagesOnceItHasWrittenItsId)
{
    // A real clock, because the viewer's id arrives from another thread after a real delay.
    options.TickCount = SteadyTickCount;
    // The "viewer" notes its arguments; the test's endpoint then plays the started viewer.
    const std::string marker = dir.File("arguments");
    const std::string program = dir.File("ZKTView");
    // The script writes each of its arguments, followed by '|', into the marker file and exits.
    test::WriteFileBytes(program, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker + "'\n");
    chmod(program.c_str(), 0700);
    options.ViewerProgram = QString::fromStdString(program);
    Open();
    Record({100, 300});
    const uint32_t id = ViewerId();
    test::TTestViewer viewer(id);
    // Writes the id 300 ms later, standing for the started viewer announcing itself; the window
    // has to wait for it.
    std::thread starter([&, block = ViewerBlock()] {
        std::this_thread::sleep_for(300ms);
        block->SetViewerWindow(id);
    });
    Child<QToolButton>("btnShowRecorded")->click();
    starter.join();
    EXPECT_TRUE(prompter.Messages().empty());
    // The script may still be finishing its one line.
    EXPECT_TRUE(test::ProcessUntil([&] { return test::ReadFileBytes(marker) == "-ls|"; }));
    const auto frames = viewer.Frames();
    ASSERT_EQ(frames.size(), 2u);  // a viewer that starts shows itself
    EXPECT_EQ(frames[0].DwData, 27190u);
    EXPECT_EQ(frames[1].DwData, 31316u);
    EXPECT_EQ(frames[1].Bytes, Samples());
}

TEST_F(HandOverTest, NoViewerAfterTheWaitIsCannotOpenViewerAndAStaleIdCountsAsNone)
{
    // Every clock read jumps a second, so the window's wait for a viewer runs out after a few
    // reads.
    options.TickCount = RushingTick;
    options.ViewerProgram = QString::fromStdString(dir.File("no-such-viewer"));
    Open();
    Record({100});
    ViewerBlock()->SetViewerWindow(ViewerId());  // nobody listens there
    Child<QToolButton>("btnShowRecorded")->click();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Cannot open viewer"});
    // The stale id is cleared.
    EXPECT_EQ(window->GetViewerWindow(), 0u);
    // The recording stays.
    EXPECT_EQ(window->RecordBuffer()->Count(), 1);
}

TEST_F(HandOverTest, TheToolWritesItsIdIntoTheBlockAndClearsItAtClose)
{
    Open();
    const auto block = ViewerBlock();
    ASSERT_NE(block, nullptr);
    // At open the block carries the tool's own endpoint id and no viewer.
    EXPECT_EQ(block->ToolWindow(), OwnEndpointId());
    EXPECT_EQ(block->ViewerWindow(), 0u);
    window->close();
    EXPECT_EQ(block->ToolWindow(), 0u);
}

}  // namespace
}  // namespace zkt
