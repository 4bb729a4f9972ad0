#include "ConfigForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ECUClassesLink.h"
#include "KvGlobals.h"
#include "RadioGroupBox.h"
#include "SimLinkFixture.h"
#include "ToolTestSupport.h"
#include "ToolWindowFixture.h"

namespace zkt {
namespace {

using namespace std::chrono_literals;
using test::ChildOf;

// Packed record fields are compared as values (+x): a reference to one may be misaligned.
class ConfigFormTest : public test::ToolWindowTest {
protected:
    // Runs the dialog for the controller; fill gets the shown dialog and returns its result.
    bool ExecuteWith(const std::function<int(QDialog&)>& fill)
    {
        prompter.AnswerDialog(fill);
        TfrmConfig dialog;
        return dialog.Execute(Controller());
    }

    template <typename T>
    static T* In(QDialog& dialog, const char* name)
    {
        return ChildOf<T>(dialog, QLatin1String(name));
    }

    static void SetSpin(QDialog& dialog, const char* name, int value) { In<QSpinBox>(dialog, name)->setValue(value); }

    // Clicks OK; the dialog's result tells whether it closed.
    static int ClickOk(QDialog& dialog)
    {
        In<QPushButton>(dialog, "BitBtn1")->click();
        return dialog.result();
    }

    static bool WaitForLiveValues(QDialog& dialog)
    {
        return test::ProcessUntil([&] { return In<QPushButton>(dialog, "btnRecordFront")->isEnabled(); });
    }

    // The logger's stored configuration record, from its configuration image.
    TConfigRecord LoggerRecord() const
    {
        const std::string image = Sim().ConfigImage();
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()).subspan(2);
        const TConfigImage parsed = ParseConfigImage(bytes);
        EXPECT_TRUE(parsed.Config.has_value());
        return parsed.Config.value_or(TConfigRecord{});
    }

    size_t Burns(uint8_t command) const { return Sim().CommandsOf(command).size(); }

    // The commands the logger received, in hexadecimal.
    std::string Trace() const
    {
        std::string trace;
        for (char c : test::CommandTrace(Sim()))
            trace += QString::asprintf("%02X ", static_cast<uint8_t>(c)).toStdString();
        return trace;
    }
};

TEST_F(ConfigFormTest, TheMainWindowsConfigureActionShowsTheLoggersValuesAndOneSaveIsOneBurn)
{
    OpenConnected();
    prompter.AnswerDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "ZKTPro - Hardware configuration");
        // The logger's record: 1 and 2 teeth, 2.1 m and 2.2 m without radius offset, 120 and 150 mm.
        EXPECT_EQ(In<QSpinBox>(dialog, "edNFront")->value(), 1);
        EXPECT_EQ(In<QSpinBox>(dialog, "edNRear")->value(), 2);
        EXPECT_EQ(In<QSpinBox>(dialog, "edFrontDiameter")->value(), 26);
        EXPECT_EQ(In<QSpinBox>(dialog, "edRearDiameter")->value(), 28);
        EXPECT_EQ(In<QSpinBox>(dialog, "edFrontTravel")->value(), 120);
        EXPECT_EQ(In<QSpinBox>(dialog, "edRearTravel")->value(), 150);
        EXPECT_EQ(In<QLabel>(dialog, "lblFrontOffset")->text(), "12.1%");  // 900
        EXPECT_EQ(In<QLabel>(dialog, "lblRearOffset")->text(), "14.1%");   // 880
        // The simulated logger's set-up: 50 Hz, 1 minute, no flags.
        EXPECT_EQ(In<TRadioGroupBox>(dialog, "rgDataRate")->ItemIndex(), 0);
        EXPECT_EQ(In<QSpinBox>(dialog, "edStalledTime")->value(), 1);
        EXPECT_EQ(In<TRadioGroupBox>(dialog, "rgWrapAround")->ItemIndex(), 1);
        EXPECT_FALSE(In<TRadioGroupBox>(dialog, "rgWrapAround")->isEnabled());
        EXPECT_FALSE(In<QCheckBox>(dialog, "cbAutoStartStop")->isChecked());

        EXPECT_TRUE(WaitForLiveValues(dialog));
        EXPECT_EQ(In<QLabel>(dialog, "lblCurrentFrontPos")->text(), "41.4%");  // channel 0 reads 600
        EXPECT_EQ(In<QLabel>(dialog, "lblCurrentRearPos")->text(), "51.2%");   // channel 1 reads 500
        EXPECT_TRUE(In<QLabel>(dialog, "lblXg")->text().endsWith(" g"));
        auto* pages = In<QTabWidget>(dialog, "PageControl1");
        const char* names[] = {"ConfigLogging", "ConfigWheels", "ConfigGSensors"};
        for (int page = 0; page < 3; ++page) {
            pages->setCurrentIndex(page);
            test::SaveScreenshot(dialog, names[page]);
        }
        dialog.resize(dialog.width() + 200, dialog.height() + 120);
        test::ProcessFor(50ms);
        test::SaveScreenshot(dialog, "ConfigGSensorsLarge");
        pages->setCurrentIndex(1);
        test::SaveScreenshot(dialog, "ConfigWheelsLarge");

        SetSpin(dialog, "edNFront", 8);
        SetSpin(dialog, "edStalledTime", 2);
        In<QCheckBox>(dialog, "cbAutoStartStop")->click();
        return ClickOk(dialog);
    });
    ChildOf<QAction>(*window, QStringLiteral("actConfig"))->trigger();
    EXPECT_TRUE(prompter.Messages().empty());

    // Set-up first, then the image, each once.
    EXPECT_EQ(Burns(cmdWriteLogSetup), 1u) << Trace();
    EXPECT_EQ(Burns(cmdWriteConfigImage), 1u);
    const TLogSetup setup = Sim().LogSetup();
    EXPECT_EQ(+setup.Flags, 1 | 4);
    EXPECT_EQ(+setup.SamplePeriod, 20000u);
    EXPECT_EQ(+setup.StallSamples, 6000);
    EXPECT_EQ(+setup.FrontSpeedConst, 9450);  // 2.1 m as loaded, 8 teeth
    EXPECT_EQ(+setup.RearSpeedConst, 50);     // the logger's own: its wheel and teeth are left alone
    const TConfigRecord record = LoggerRecord();
    EXPECT_EQ(+record.FrontTeeth, 8);
    EXPECT_EQ(+record.FrontCircumference, 2.1f);  // shown as 26 inches, left alone
    EXPECT_EQ(+record.FrontRadiusOffset, 0.0f);
    EXPECT_EQ(+record.FrontTravel, 0.12f);
    EXPECT_EQ(Controller().UpdateCount(), 0);
    test::ProcessFor(600ms);
    EXPECT_EQ(Burns(cmdWriteConfigImage), 1u);  // nothing left to burn
}

TEST_F(ConfigFormTest, OkWithoutAChangeAndCancelAfterChangesWriteNothing)
{
    OpenConnected();
    const TConfigRecord before = Controller().Config;
    EXPECT_FALSE(ExecuteWith([](QDialog& dialog) {
        EXPECT_TRUE(WaitForLiveValues(dialog));  // live updates are no edits
        return ClickOk(dialog);
    }));
    EXPECT_FALSE(ExecuteWith([](QDialog& dialog) {
        SetSpin(dialog, "edNFront", 8);
        In<QToolButton>(dialog, "btngCal0")->click();
        In<QRadioButton>(dialog, "rgDataRateItem3")->click();
        In<QPushButton>(dialog, "BitBtn2")->click();
        return dialog.result();
    }));
    test::ProcessFor(600ms);
    EXPECT_EQ(Burns(cmdWriteLogSetup), 0u);
    EXPECT_EQ(Burns(cmdWriteConfigImage), 0u);
    EXPECT_EQ(std::memcmp(&before, &Controller().Config, sizeof before), 0);
}

// The travel edits show whole millimetres; a travel the user leaves alone is written back with
// the fraction it was loaded with, one the user changes as the whole millimetres chosen.
TEST_F(ConfigFormTest, AnUnchangedTravelIsWrittenBackExactlyAsLoaded)
{
    OpenConnected();
    TConfigRecord record = Controller().Config;
    record.FrontTravel = 0.2545f;
    record.RearTravel = 0.1505f;
    Controller().SetConfigRecord(record);  // burnt at once: the logger holds it too
    EXPECT_TRUE(ExecuteWith([](QDialog& dialog) {
        EXPECT_EQ(In<QSpinBox>(dialog, "edFrontTravel")->value(), 255);  // 254.50000x in single precision
        EXPECT_EQ(In<QSpinBox>(dialog, "edRearTravel")->value(), 150);
        SetSpin(dialog, "edFrontTravel", 200);
        SetSpin(dialog, "edNFront", 8);
        return ClickOk(dialog);
    }));
    EXPECT_EQ(+Controller().Config.FrontTravel, 0.2f);
    EXPECT_EQ(+Controller().Config.RearTravel, 0.1505f);
    EXPECT_EQ(+LoggerRecord().RearTravel, 0.1505f);
}

// A new logger's wheels roll 2.0 m, which the diameter edits show as 23 inches (1.9949 m were
// that saved). Changing only the rear teeth writes both wheels back as loaded; only the rear
// speed constant follows the change, from the loaded 2.0 m.
TEST_F(ConfigFormTest, WheelSizesNobodyTouchedAreWrittenBackAsLoaded)
{
    OpenConnected();
    TConfigRecord record = Controller().Config;
    record.FrontTeeth = record.RearTeeth = 4;
    record.FrontCircumference = record.RearCircumference = 2.0f;
    record.FrontRadiusOffset = record.RearRadiusOffset = 0.0254f;
    TLogSetup setup = Controller().LogSetup;
    setup.FrontSpeedConst = setup.RearSpeedConst = 18000;  // 2.0 m with 4 teeth
    {
        const TControllerUpdate update(Controller());  // burnt at once: the logger holds both too
        Controller().SetConfigRecord(record);
        Controller().SetLogSetup(setup);
    }
    EXPECT_TRUE(ExecuteWith([](QDialog& dialog) {
        EXPECT_EQ(In<QSpinBox>(dialog, "edFrontDiameter")->value(), 23);
        EXPECT_EQ(In<QSpinBox>(dialog, "edRearDiameter")->value(), 23);
        SetSpin(dialog, "edNRear", 5);
        return ClickOk(dialog);
    }));
    record.RearTeeth = 5;
    const TConfigRecord burnt = LoggerRecord();
    EXPECT_EQ(std::memcmp(&burnt, &record, sizeof record), 0);
    EXPECT_EQ(+burnt.FrontCircumference, 2.0f);
    EXPECT_EQ(+burnt.RearCircumference, 2.0f);
    EXPECT_EQ(+Sim().LogSetup().FrontSpeedConst, 18000);
    EXPECT_EQ(+Sim().LogSetup().RearSpeedConst, 14400);  // 2.0 m / (5 teeth x 5/18 x 100 us)
}

TEST_F(ConfigFormTest, RecordButtonsAndACalibrationClickTakeTheLiveReadings)
{
    OpenConnected();
    const TConfigRecord before = Controller().Config;
    EXPECT_TRUE(ExecuteWith([](QDialog& dialog) {
        EXPECT_TRUE(WaitForLiveValues(dialog));
        In<QPushButton>(dialog, "btnRecordFront")->click();
        EXPECT_EQ(In<QLabel>(dialog, "lblFrontOffset")->text(), "41.4%");
        In<QToolButton>(dialog, "btngCal2")->click();  // head up
        SetSpin(dialog, "edNFront", 8);
        return ClickOk(dialog);
    }));
    const TConfigRecord& after = Controller().Config;
    EXPECT_EQ(+after.FrontZeroRaw, 600);
    EXPECT_EQ(+after.RearZeroRaw, +before.RearZeroRaw);
    // The accelerometer inputs read channels 2, 3 and 6 of the model's table.
    EXPECT_EQ(+after.AccelCal[0][2], 400);
    EXPECT_EQ(+after.AccelCal[1][2], 300);
    EXPECT_EQ(+after.AccelCal[2][2], 800);
    for (int k = 0; k < 3; ++k)
        for (int p : {0, 1, 3, 4, 5})
            EXPECT_EQ(+after.AccelCal[k][p], +before.AccelCal[k][p]) << k << " " << p;
    EXPECT_EQ(+LoggerRecord().FrontZeroRaw, 600);
    EXPECT_EQ(Burns(cmdWriteConfigImage), 1u);
}

TEST_F(ConfigFormTest, AValueTooLargeForTheLoggerKeepsTheDialogOpenAndTheControllerNotifying)
{
    OpenConnected();
    EXPECT_TRUE(ExecuteWith([&](QDialog& dialog) {
        In<QRadioButton>(dialog, "rgDataRateItem3")->click();  // 500 Hz
        SetSpin(dialog, "edStalledTime", 3);
        EXPECT_EQ(ClickOk(dialog), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        SetSpin(dialog, "edStalledTime", 2);
        SetSpin(dialog, "edFrontDiameter", 27);
        EXPECT_EQ(ClickOk(dialog), QDialog::Rejected);  // 1 tooth on a 27-inch wheel, worked out anew
        EXPECT_EQ(Controller().UpdateCount(), 0);
        // Notifications still arrive: the main window keeps recording.
        const int recorded = window->RecordBuffer()->Count();
        EXPECT_TRUE(test::ProcessUntil([&] { return window->RecordBuffer()->Count() > recorded; }));
        SetSpin(dialog, "edNFront", 8);
        return ClickOk(dialog);
    }));
    const std::vector<QString> expected = {
        "The logger's stall samples would be 90000, outside its range of 0 to 65535: choose a shorter stall time or a "
        "lower data rate.",
        "The logger's front speed constant would be 83308, outside its range of 0 to 65535: choose more teeth or a "
        "smaller front wheel."};
    EXPECT_EQ(prompter.Messages(), expected);
    EXPECT_EQ(Burns(cmdWriteConfigImage), 1u);
    EXPECT_EQ(+Sim().LogSetup().SamplePeriod, 2000u);
    EXPECT_EQ(+Sim().LogSetup().StallSamples, 60000);
}

TEST_F(ConfigFormTest, AFailedBurnReachesTheCallerWithTheRecordsAppliedAndIsTriedAgain)
{
    OpenConnected();
    LinkOf(Controller()).BurnAckTimeout = 300;
    Sim().SetFaults({.WithholdReply = {cmdWriteConfigImage}});
    EXPECT_THROW(ExecuteWith([](QDialog& dialog) {
                     SetSpin(dialog, "edNFront", 8);
                     return ClickOk(dialog);
                 }),
                 ETimeOutError);
    EXPECT_EQ(+Controller().Config.FrontTeeth, 8);
    EXPECT_EQ(Controller().UpdateCount(), 0);
    EXPECT_EQ(GlobalComm->GetReadTimeout(), 500);
    // The change is still to be burnt: the next live update does it.
    Sim().SetFaults({});
    EXPECT_TRUE(test::ProcessUntil([&] { return LoggerRecord().FrontTeeth == 8; }));
}

TEST_F(ConfigFormTest, AFreshControllersZerosShowAsTheyAreAndAReconnectionReloadsKeepingTheChangeMark)
{
    OpenWithoutLogger();
    Controller().Model = 7;
    Controller().SetupDeviceModel();
    EXPECT_TRUE(ExecuteWith([&](QDialog& dialog) {
        // An empty record and set-up: outside the edits' ranges, shown all the same.
        EXPECT_EQ(In<QSpinBox>(dialog, "edNRear")->value(), 0);
        EXPECT_EQ(In<QSpinBox>(dialog, "edRearDiameter")->value(), 0);
        EXPECT_EQ(In<QSpinBox>(dialog, "edStalledTime")->value(), 0);
        EXPECT_EQ(In<TRadioGroupBox>(dialog, "rgDataRate")->ItemIndex(), -1);
        SetSpin(dialog, "edFrontTravel", 200);
        TConfigRecord record = Controller().Config;
        record.FrontTravel = 0.3f;
        record.FrontTeeth = 10;
        Controller().SetConfigRecord(record);  // not connected: nothing to burn
        dynamic_cast<TfrmConfig&>(dialog).ControllerChanged(Controller(), cfConnection);
        EXPECT_EQ(In<QSpinBox>(dialog, "edFrontTravel")->value(), 300);
        EXPECT_EQ(ClickOk(dialog), QDialog::Rejected);  // no rear teeth
        SetSpin(dialog, "edNRear", 8);
        return ClickOk(dialog);
    }));
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"The logger's rear speed constant has no value in its range "
                                                        "of 0 to 65535: choose more teeth or a smaller rear wheel."});
    EXPECT_EQ(+Controller().Config.FrontTeeth, 10);
    EXPECT_EQ(+Controller().Config.RearTeeth, 8);
    EXPECT_EQ(+Controller().LogSetup.SamplePeriod, 100000u);  // no rate selected
    EXPECT_EQ(+Controller().LogSetup.StallSamples, 0);
}

}  // namespace
}  // namespace zkt
