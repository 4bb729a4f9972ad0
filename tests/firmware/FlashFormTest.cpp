// The firmware update window against the simulated logger and its bootloader, over the serial
// transport on a pseudo-terminal and over the fake HID device. The handlers are called the way
// the timer and the buttons call them; the file prompt is answered by the test.

#include "FlashForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "HexFiles.h"
#include "HexParser.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "SimBootloader.h"
#include "SimTransports.h"

namespace zkt::test {
namespace {

using namespace std::string_literals;

// The log as the memo shows it: each carriage return ends a line.
QString Lines(const std::string& text) { return QString::fromStdString(text).replace('\r', '\n'); }

class FlashForm : public testing::TestWithParam<std::string> {
protected:
    FlashForm() : served(ServeLogger(GetParam())), channel(served->MakeChannel())
    {
        served->Open(*channel);
        // Generous, so that a loaded machine never looks like a logger that does not answer, and
        // not the programming run's 2000 ms, which the run sets itself.
        channel->SetReadTimeout(1500);
        StartSettings("ZKTPro");
    }

    ~FlashForm() override
    {
        delete form.data();
        SettingsIni.reset();
    }

    // The window on the logger's channel, with hexFile as the last file chosen.
    TfrmFlash& Open(const std::string& hexFile = "")
    {
        SettingsIni->WriteString("Flash", "File", hexFile);
        form = new TfrmFlash(channel);
        form->show();
        return *form;
    }

    // A HEX file of image made by srec_cat, at byte address byteOffset.
    std::string HexFile(const std::string& image, uint32_t byteOffset)
    {
        const std::string path = dir.File("fw.hex");
        WriteFileBytes(path, HexBySrecCat(dir, image, byteOffset));
        return path;
    }

    template <typename W>
    W& Find(const char* name)
    {
        W* widget = form->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    void Screenshot(QWidget& window, const std::string& state)
    {
        QDir().mkpath(ZKT_SCREENSHOT_DIR);
        const QString file =
            QString::fromStdString(ZKT_SCREENSHOT_DIR "/TfrmFlash-" + state + "-" + GetParam() + ".png");
        EXPECT_TRUE(window.grab().save(file));
    }

    QString Log() { return Find<QPlainTextEdit>("memoLog").toPlainText(); }
    bool ProgramEnabled() { return Find<QPushButton>("btnProgramFlash").isEnabled(); }
    QString Port() { return QString::fromStdString(channel->GetPortName()); }
    int Count(uint8_t cmd) { return static_cast<int>(served->Sim.CommandsOf(cmd).size()); }

    TempDir dir;
    std::unique_ptr<TServedLogger> served;
    ICommChannelPtr channel;
    TScriptedPrompter prompter;
    TPrompterOverride usePrompter{prompter};
    QPointer<TfrmFlash> form;
};

INSTANTIATE_TEST_SUITE_P(Transports, FlashForm, testing::Values("USB", "COM"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

const std::string kSuccessLog =
    "Connecting to NRV BootLoader... Done\rProgramming... Done\rVerifying... Done\r"
    "\rSuccessfully programmed unit with file \"fw.hex\"\rSwitching to user application... Done\r";

TEST_P(FlashForm, ProbeTellsTheBootloaderFromTheApplication)
{
    struct Case {
        std::string identity;  // empty: the logger does not answer
        bool bootloader;
    };
    const Case cases[] = {
        {"KXB2", true},  {"KXB9", true},       {"KXB0", false}, {"KXB12", false},
        {"KXBA", false}, {"ZKT R3.14", false}, {"", false},
    };
    TfrmFlash& flash = Open(dir.File("any.hex"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        served->Sim.SetIdentity(c.identity);
        served->Sim.SetFaults({.Silent = c.identity.empty()});
        const bool blinkBefore = Find<QLabel>("lblConnectedFlash").isVisible();
        flash.timConnectTimer();
        EXPECT_EQ(Find<QLabel>("lblID").isVisible(), c.bootloader);
        if (c.identity.empty()) {
            EXPECT_EQ(Find<QLabel>("lblConnectId").text(), "No Ecu on " + Port());
            EXPECT_FALSE(ProgramEnabled());
            EXPECT_FALSE(Find<QLabel>("lblConnectedFlash").isVisible());
        } else {
            EXPECT_EQ(Find<QLabel>("lblConnectId").text(), QString::fromStdString(c.identity) + " on " + Port());
            EXPECT_TRUE(ProgramEnabled());
            EXPECT_NE(Find<QLabel>("lblConnectedFlash").isVisible(), blinkBefore);
        }
    }
}

TEST_P(FlashForm, ProgramsVerifiesAndSwitchesBackFromTheApplication)
{
    TSimBootloader boot(served->Sim, 1);
    const std::string image = FirmwareImage(5000, 7);  // rows 4 to 82
    TfrmFlash& flash = Open(HexFile(image, 0x400));
    flash.timConnectTimer();
    ASSERT_TRUE(ProgramEnabled());

    // The first events the run lets through show it under way.
    QTimer::singleShot(0, &flash, [&] { Screenshot(flash, "running"); });
    flash.btnProgramFlashClick();
    EXPECT_EQ(Log(), Lines(kSuccessLog));
    for (uint32_t k = 0; k < 10000; ++k)
        ASSERT_EQ(boot.Unit(0x200 + k), UnitOf(image, 2 * k)) << "unit " << 0x200 + k;
    EXPECT_FALSE(boot.Active());
    EXPECT_EQ(Count(bootSwitch), 2);
    EXPECT_EQ(Find<QLabel>("lblConnectId").text(), "ZKT R3.14 on " + Port());
    EXPECT_EQ(channel->GetReadTimeout(), 2000);
    EXPECT_FALSE(Find<QProgressBar>("pbProgress").isVisible());
    EXPECT_TRUE(ProgramEnabled());
    EXPECT_TRUE(Find<QTimer>("timConnect").isActive());
    EXPECT_TRUE(prompter.Asked().empty());
    Screenshot(flash, "done");
}

TEST_P(FlashForm, FileWithoutDataStillSwitchesBack)
{
    TSimBootloader boot(served->Sim, 2);
    const std::string path = dir.File("fw.hex");
    WriteFileBytes(path, ":00000001FF\r\n");
    TfrmFlash& flash = Open(path);
    flash.timConnectTimer();
    flash.btnProgramFlashClick();
    EXPECT_EQ(Log(), Lines(kSuccessLog));
    EXPECT_EQ(Count(bootWriteRow) + Count(bootErase) + Count(bootReadRow), 0);
    EXPECT_FALSE(boot.Active());
}

TEST_P(FlashForm, CannotEnterTheBootloader)
{
    TSimBootloader boot(served->Sim, 1);
    boot.SetFaults({.IgnoreSwitch = true});
    TfrmFlash& flash = Open(HexFile(FirmwareImage(100, 1), 0));
    flash.timConnectTimer();
    flash.btnProgramFlashClick();
    EXPECT_EQ(Log(), Lines("Connecting to NRV BootLoader...\r Error: cannot enter BootLoader mode\r"));
    // The application answered every probe, so every attempt switched.
    EXPECT_EQ(Count(bootSwitch), 3);
    EXPECT_EQ(Count(bootWriteRow) + Count(bootErase), 0);
}

TEST_P(FlashForm, AFailedRunLeavesTheLoggerInItsBootloader)
{
    const std::string image = FirmwareImage(200, 5);  // from unit 0x80 (row 1) on
    const std::string good = HexBySrecCat(dir, image, 0x100);
    // Unit 0x90 is offset 16 of row 1, shown as 0x80 + 2 * 16; it reads back with bit 0 inverted.
    const uint16_t unit90 = UnitOf(image, 0x20);
    char difference[48];
    std::snprintf(difference, sizeof difference, "Error at 00A0: write %04X read %04X", unit90, unit90 ^ 1);
    struct Case {
        const char* name;
        std::string file;  // the HEX text
        TSimBootFaults faults;
        std::string logEnd;
        bool written;  // rows were erased or written before the failure
    };
    const Case cases[] = {
        {"wrong echo", good, {.WrongEcho = {bootWriteRow}}, "Programming...\rError: Error", true},
        {"verify difference", good, {.CorruptUnit = 0x90}, "Verifying...\rError: "s + difference, true},
    };
    TSimBootloader boot(served->Sim, 1);
    TfrmFlash& flash = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("fw.hex");
        WriteFileBytes(path, c.file);
        prompter.AnswerFile(QString::fromStdString(path));
        flash.btnSelectFileClick();
        boot.SetFaults(c.faults);
        const int writesBefore = Count(bootWriteRow) + Count(bootErase);
        flash.timConnectTimer();
        flash.btnProgramFlashClick();
        EXPECT_TRUE(Log().endsWith(Lines(c.logEnd))) << Log().toStdString();
        EXPECT_EQ(Count(bootWriteRow) + Count(bootErase) > writesBefore, c.written);
        EXPECT_TRUE(boot.Active());
    }
    // Only the first run switched: into the bootloader, never back.
    EXPECT_EQ(Count(bootSwitch), 1);
    // The next run finds the bootloader and programs the file.
    boot.SetFaults({});
    flash.timConnectTimer();
    flash.btnProgramFlashClick();
    EXPECT_TRUE(Log().startsWith("Programming... Done\nVerifying... Done")) << Log().toStdString();
    EXPECT_FALSE(boot.Active());
}

// A file that cannot be programmed whole is refused before the logger is switched: it keeps
// running its application, and nothing was erased or written.
TEST_P(FlashForm, ARefusedFileLeavesTheLoggerInItsApplication)
{
    TSimBootloader boot(served->Sim, 1);
    TfrmFlash& flash = Open();
    for (const TRefusedFile& file : RefusedFiles(dir)) {
        SCOPED_TRACE(file.Name);
        prompter.AnswerFile(QString::fromStdString(file.Path));
        flash.btnSelectFileClick();
        flash.timConnectTimer();
        ASSERT_TRUE(ProgramEnabled());
        flash.btnProgramFlashClick();
        EXPECT_EQ(Log().toStdString(), Lines("\rError: " + file.Error).toStdString());
        EXPECT_FALSE(boot.Active());
        EXPECT_EQ(Count(bootSwitch), 0);
        EXPECT_EQ(Count(bootWriteRow) + Count(bootErase), 0);
        EXPECT_FALSE(Find<QProgressBar>("pbProgress").isVisible());
        EXPECT_TRUE(Find<QTimer>("timConnect").isActive());
        flash.timConnectTimer();
        EXPECT_EQ(Find<QLabel>("lblConnectId").text(), "ZKT R3.14 on " + Port());
    }
}

TEST_P(FlashForm, ChoosingAFileWaitsForTheNextProbeUnlessInTheBootloader)
{
    TSimBootloader boot(served->Sim, 1);
    TfrmFlash& flash = Open();
    flash.timConnectTimer();
    EXPECT_FALSE(ProgramEnabled());  // no file yet

    const QString a = QString::fromStdString(dir.File("a.hex"));
    prompter.AnswerFile(a);
    Find<QPushButton>("btnSelectFile").click();
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].Kind, TPromptKind::OpenFile);
    EXPECT_EQ(Find<QLabel>("lblFileName").text(), a);
    EXPECT_FALSE(ProgramEnabled());  // the application answered
    flash.timConnectTimer();
    EXPECT_TRUE(ProgramEnabled());

    flash.btnUserBootClick();
    flash.timConnectTimer();
    ASSERT_TRUE(boot.Active());
    prompter.AnswerFile(QString());  // cancelled: nothing changes
    flash.btnSelectFileClick();
    EXPECT_EQ(prompter.Asked().back().Text, a);  // the dialog starts at the last file
    EXPECT_EQ(Find<QLabel>("lblFileName").text(), a);
    prompter.AnswerFile(QString::fromStdString(dir.File("b.hex")));
    flash.btnSelectFileClick();
    EXPECT_TRUE(ProgramEnabled());

    // Closing stores the last file.
    flash.close();
    EXPECT_EQ(SettingsIni->ReadString("Flash", "File", ""), dir.File("b.hex"));
}

TEST_P(FlashForm, ReadsTheBootloaderIdentificationOnAClick)
{
    TSimBootloader boot(served->Sim, 1);
    TfrmFlash& flash = Open();
    flash.btnUserBootClick();
    flash.timConnectTimer();
    QLabel& id = Find<QLabel>("lblID");
    ASSERT_TRUE(id.isVisible());
    auto click = [&] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), id.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&id, &release);
    };
    click();
    EXPECT_EQ(id.text(), "0123456789ABCDEF");
    EXPECT_TRUE(prompter.Messages().empty());
    Screenshot(flash, "bootloader");

    // A wrong echo reaches the application's error box; the text is shown all the same.
    boot.SetFaults({.WrongEcho = {bootReadId}});
    id.setText("");
    click();
    EXPECT_EQ(id.text(), "0123456789ABCDEF");
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Error"});
}

TEST_P(FlashForm, CloseDuringARunTakesEffectWhenItEnds)
{
    TSimBootloader boot(served->Sim, 2);
    TfrmFlash& flash = Open(HexFile(FirmwareImage(2000, 3), 0));
    flash.timConnectTimer();
    QTimer::singleShot(0, &flash, &QWidget::close);
    flash.btnProgramFlashClick();
    EXPECT_EQ(Log(), Lines(kSuccessLog));
    EXPECT_FALSE(flash.isVisible());
    EXPECT_FALSE(boot.Active());
}

TEST_P(FlashForm, ExecuteShowsTheWindowThroughThePrompterAndFreesIt)
{
    TSimBootloader boot(served->Sim, 1);
    SettingsIni->WriteString("Flash", "File", HexFile(FirmwareImage(300, 9), 0));
    QPointer<QDialog> shown;
    prompter.AnswerDialog([&](QDialog& dialog) {
        shown = &dialog;
        auto& flash = dynamic_cast<TfrmFlash&>(dialog);
        flash.timConnectTimer();
        flash.btnProgramFlashClick();
        EXPECT_EQ(flash.findChild<QPlainTextEdit*>("memoLog")->toPlainText(), Lines(kSuccessLog));
        return int(QDialog::Rejected);  // hidden, never closed
    });
    TfrmFlash::Execute(channel, nullptr);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].Text, "frmFlash");
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(boot.Active());
}

TEST(FlashFormWithoutTransport, NeverProbesNorPrograms)
{
    TempDir dir;
    StartSettings("ZKTPro");
    SettingsIni->WriteString("Flash", "File", dir.File("fw.hex"));
    QPointer<TfrmFlash> form = new TfrmFlash(nullptr);
    form->timConnectTimer();
    EXPECT_FALSE(form->findChild<QPushButton*>("btnProgramFlash")->isEnabled());
    EXPECT_EQ(form->findChild<QLabel*>("lblConnectId")->text(), "No communication channel");
    form->btnProgramFlashClick();
    EXPECT_TRUE(form->findChild<QPlainTextEdit*>("memoLog")->toPlainText().isEmpty());
    delete form.data();
    SettingsIni.reset();
}

}  // namespace
}  // namespace zkt::test
