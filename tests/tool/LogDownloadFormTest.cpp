// The log download window and its whole session against the simulated logger on a
// pseudo-terminal: choice, progress, Stop, the file, the erase and the viewer's start.

#include "LogDownloadForm.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <filesystem>

#include "EcuCommands.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "SimLinkFixture.h"
#include "SimLogMemory.h"
#include "Streams.h"
#include "TempDir.h"
#include "ToolTestSupport.h"

namespace zkt::test {
namespace {

class LogDownloadFormTest : public LinkTest {
protected:
    LogDownloadFormTest()
    {
        StartSettings("ZKTPro");
        // The "viewer" notes its arguments.
        WriteFileBytes(program, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker + "'\n");
        chmod(program.c_str(), 0700);
    }
    ~LogDownloadFormTest() override { SettingsIni.reset(); }

    void Load(const TSimLogMemory& memory)
    {
        sim.SetLogMemory(memory.Bytes());
        sim.SetLogStatus(memory.Status());
    }
    // One session of one run of records in the logger's memory.
    TSimLogMemory LoadOneRun(int records)
    {
        TSimLogMemory memory = TSimLogMemory::OneRun(records);
        Load(memory);
        return memory;
    }
    void Run() { TfrmLogDownload::DownloadLog(link, nullptr, QString::fromStdString(program)); }
    // What the viewer was started with, once it has written it.
    std::string ViewerArguments()
    {
        const auto written = [&] { return std::filesystem::exists(marker) && ReadFileBytes(marker).ends_with('|'); };
        return ProcessUntil(written) ? ReadFileBytes(marker) : std::string("not started");
    }
    std::vector<TLogSample> FileSamples(const std::string& file)
    {
        const std::string bytes = ReadFileBytes(file);
        TMemoryStream stream(bytes.data() + 4, bytes.size() - 4);
        TDataLogStore store;
        store.LoadFromStream(stream);
        return store.Samples;
    }
    template <typename T>
    static T* Child(QDialog& dialog, const char* name)
    {
        T* child = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TempDir dir;
    const std::string program = dir.File("ZKTView");
    const std::string marker = dir.File("arguments");
    TScriptedPrompter prompter;
    TPrompterOverride usePrompter{prompter};
};
INSTANTIATE_TEST_SUITE_P(Serial, LogDownloadFormTest, testing::Values("COM"));

bool SameSamples(const std::vector<TLogSample>& a, const std::vector<TLogSample>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TLogSample)) == 0;
}

TEST_P(LogDownloadFormTest, DownloadsIntoTheFileErasesAndStartsTheViewerOnIt)
{
    TSimLogMemory memory(1);
    memory.StartSession();
    memory.AddRun(300);
    memory.StartSession();
    for (int run : {400, 250})
        memory.AddRun(run);
    Load(memory);
    ASSERT_TRUE(Connect());
    bool sawProgress = false;
    prompter.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Logged Data Download");
        EXPECT_TRUE(Child<QRadioButton>(d, "rgSelectDownloadItem1")->isChecked());  // all logged data
        EXPECT_TRUE(Child<QRadioButton>(d, "rgAutoEraseItem0")->isChecked());
        // 7480 ticks at 20 ms, 14316 bytes at 5600 a second.
        EXPECT_EQ(Child<QLabel>(d, "lblLastRun")->text(), "2 min. 32 sec. of run time,  3 sec. download time");
        EXPECT_FALSE(Child<QProgressBar>(d, "pgProcess")->isVisible());
        SaveScreenshot(d, "LogDownloadChoice");
        // A look at the window in the middle of the download, as the user sees it.
        QTimer::singleShot(0, &d, [&] {
            EXPECT_EQ(Child<QPushButton>(d, "btnProceed")->text(), "Stop");
            EXPECT_FALSE(Child<QPushButton>(d, "btnCancel")->isEnabled());
            EXPECT_TRUE(Child<QProgressBar>(d, "pgProcess")->isVisible());
            SaveScreenshot(d, "LogDownloadRunning");
            sawProgress = true;
        });
        Child<QPushButton>(d, "btnProceed")->click();
        return d.result();
    });
    prompter.AnswerFile(QString::fromStdString(dir.File("ride")));
    Run();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(prompter.Messages().empty());
    const std::string file = dir.File("ride.ZKTog");
    EXPECT_TRUE(SameSamples(FileSamples(file), memory.Held()));
    EXPECT_EQ(sim.Erasures(), 1);
    EXPECT_EQ(ViewerArguments(), file + "|");  // the file name is the one argument
    EXPECT_FALSE(link.CommThread->IsPaused());
}

// The name typed without its extension where that file exists: the dialog asks about the name
// the file really gets, and the earlier file, which may hold notes and video syncs saved since,
// is replaced only when the answer is Yes.
TEST_P(LogDownloadFormTest, AnExistingLogIsReplacedOnlyAfterTheDialogsQuestionIsAnsweredYes)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    const std::string file = dir.File("ride.ZKTog");
    WriteFileBytes(file, "earlier");
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        prompter.AnswerDialog([&](QDialog& d) {
            Child<QRadioButton>(d, "rgAutoEraseItem1")->click();
            Child<QPushButton>(d, "btnProceed")->click();
            return d.result();
        });
        prompter.AnswerFile(QString::fromStdString(dir.File("ride")));
        prompter.AnswerMessage(answer);
        Run();
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(ReadFileBytes(file) == "earlier") << "replaced unasked";
            EXPECT_FALSE(std::filesystem::exists(marker));
        }
    }
    EXPECT_EQ(prompter.Messages(), std::vector<QString>(2, "ride.ZKTog already exists.\nDo you want to replace it?"));
    EXPECT_TRUE(SameSamples(FileSamples(file), memory.Held()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("ride")));
    EXPECT_EQ(ViewerArguments(), file + "|");
}

TEST_P(LogDownloadFormTest, CancelledSaveWritesErasesAndStartsNothing)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    prompter.AnswerDialog([&](QDialog& d) {
        Child<QPushButton>(d, "btnProceed")->click();
        return d.result();
    });
    prompter.AnswerFile(QString());
    Run();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // the viewer and the settings
    EXPECT_EQ(sim.Erasures(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// A logger that stops answering once the last page is in: the message comes first, then the
// download is saved all the same, so nothing that was read is lost.
TEST_P(LogDownloadFormTest, AFailedEndOfLogAccessStillSavesTheDownload)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    prompter.AnswerDialog([&](QDialog& d) {
        Child<QRadioButton>(d, "rgAutoEraseItem1")->click();
        Child<QPushButton>(d, "btnProceed")->click();
        sim.SetFaults({.DropEcho = {cmdEndLogAccess}});
        return d.result();
    });
    const std::string file = dir.File("kept.ZKTog");
    prompter.AnswerFile(QString::fromStdString(file));
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QString::fromStdString(served->TimeoutText())});
    EXPECT_TRUE(SameSamples(FileSamples(file), memory.Held()));
    EXPECT_EQ(ViewerArguments(), file + "|");
    EXPECT_FALSE(link.CommThread->IsPaused());
}

// The logger falls silent once the last page is in, so the end of log access is lost. The erase
// chosen is not sent to a logger that may still be in log access: the file is saved and the
// user learns that the data was left in the logger, at once rather than after the erase's minute.
TEST_P(LogDownloadFormTest, AnEndOfLogAccessLostInASilenceSavesTheFileAndErasesNothing)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    prompter.AnswerDialog([&](QDialog& d) {
        EXPECT_TRUE(Child<QRadioButton>(d, "rgAutoEraseItem0")->isChecked());
        Child<QPushButton>(d, "btnProceed")->click();
        sim.SetFaults({.Silent = true});
        return d.result();
    });
    const std::string file = dir.File("kept.ZKTog");
    prompter.AnswerFile(QString::fromStdString(file));
    try {
        Run();
        ADD_FAILURE() << "no message after the save";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "The log file is saved, but the logged data was left in the ZKT: log access could not be ended");
    }
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QString::fromStdString(served->TimeoutText())});
    EXPECT_TRUE(SameSamples(FileSamples(file), memory.Held()));
    EXPECT_TRUE(sim.CommandsOf(cmdEraseLog).empty());
    EXPECT_EQ(sim.Erasures(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));  // as after a failed erase
    EXPECT_FALSE(link.CommThread->IsPaused());
    // Once the logger answers again, polling ends log access and connects.
    sim.SetFaults({});
    EXPECT_TRUE(PumpUntil([&] { return controller.Connected && !link.LogAccessOpen; }));
    EXPECT_EQ(sim.Erasures(), 0);
}

TEST_P(LogDownloadFormTest, NothingLoggedSaysSoWithoutAWindow)
{
    ASSERT_TRUE(Connect());
    Run();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"There is no data logged yet"});
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(sim.CommandsOf(cmdEndLogAccess).size(), 1u);
    EXPECT_FALSE(link.CommThread->IsPaused());
}

TEST_P(LogDownloadFormTest, SessionThatIsAllLeavesNoChoiceAndLeaveDataIsKept)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    prompter.AnswerDialog([&](QDialog& d) {
        EXPECT_FALSE(Child<QGroupBox>(d, "rgSelectDownload")->isEnabled());
        EXPECT_TRUE(Child<QRadioButton>(d, "rgSelectDownloadItem0")->isChecked());
        EXPECT_FALSE(Child<QLabel>(d, "lblTotalLog")->isVisible());
        Child<QRadioButton>(d, "rgAutoEraseItem1")->click();
        EXPECT_FALSE(SettingsIni->ReadBool("Download", "AutoErase", true));  // stored at once
        SaveScreenshot(d, "LogDownloadSessionOnly");
        Child<QPushButton>(d, "btnProceed")->click();
        return d.result();
    });
    prompter.AnswerFile(QString::fromStdString(dir.File("kept.ZKTog")));
    Run();
    EXPECT_TRUE(SameSamples(FileSamples(dir.File("kept.ZKTog")), memory.Held()));
    EXPECT_EQ(sim.Erasures(), 0);
    EXPECT_EQ(ViewerArguments(), dir.File("kept.ZKTog") + "|");
}

TEST_P(LogDownloadFormTest, EraseAllAsksFirstThenErasesWithoutAFile)
{
    const TSimLogMemory memory = LoadOneRun(200);
    ASSERT_TRUE(Connect());
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        prompter.AnswerMessage(answer);
        prompter.AnswerDialog([&](QDialog& d) {
            Child<QPushButton>(d, "btnFlush")->click();
            return d.isVisible() ? QDialog::Rejected : d.result();
        });
        Run();
    }
    EXPECT_EQ(prompter.Messages(),
              std::vector<QString>(2, "Are you sure you want to erase all logged data from the ZKT?"));
    EXPECT_EQ(sim.Erasures(), 1);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(link.CommThread->IsPaused());
}

// Esc and the close button wait for a running download; Stop ends it after the page in hand,
// and a stopped download is saved but never erased.
TEST_P(LogDownloadFormTest, CloseWaitsForTheDownloadAndStopKeepsTheNewestPage)
{
    const TSimLogMemory memory = LoadOneRun(600);
    ASSERT_TRUE(Connect());
    prompter.AnswerDialog([&](QDialog& d) {
        QTimer::singleShot(0, &d, [&] {
            d.close();
            d.reject();
        });
        Child<QPushButton>(d, "btnProceed")->click();
        return d.result();
    });
    prompter.AnswerFile(QString());
    Run();
    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_EQ(prompter.Asked()[1].Kind, TPromptKind::SaveFile);  // the download completed first

    prompter.AnswerDialog([&](QDialog& d) {
        QTimer::singleShot(0, &d, [&] { Child<QPushButton>(d, "btnProceed")->click(); });
        Child<QPushButton>(d, "btnProceed")->click();
        return d.result();
    });
    prompter.AnswerFile(QString::fromStdString(dir.File("part.ZKTog")));
    Run();
    const std::vector<TLogSample> held = memory.Held();
    EXPECT_TRUE(SameSamples(FileSamples(dir.File("part.ZKTog")), {held.begin() + 3 * 186, held.end()}));
    EXPECT_EQ(sim.Erasures(), 0);
}

}  // namespace
}  // namespace zkt::test
