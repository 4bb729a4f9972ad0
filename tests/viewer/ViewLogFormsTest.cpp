// The main window's way to the histogram windows, the notes pop-up and the analysis settings.
#include "ViewLogForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "ChartOf.h"
#include "ConfigureForm.h"
#include "ECMSChart.h"
#include "FormsTestSupport.h"
#include "KvGlobals.h"
#include "NotesForm.h"
#include "Prompter.h"
#include "TempDir.h"
#include "ViewerTestLogs.h"

namespace zkt {
namespace {

class ViewLogFormsTest : public ::testing::Test {
protected:
    void SetUp() override { StartSettings("ZKTView"); }
    void TearDown() override { SettingsIni.reset(); }

    std::string WriteLog(const std::string& name, const std::vector<TLogSample>& samples)
    {
        const std::string path = Dir.File(name);
        test::WriteFileBytes(path, test::ToolFile(samples).Str());
        return path;
    }
    static QAction* Action(QWidget& window, const char* name) { return window.findChild<QAction*>(name); }
    // The pop-up the window opened (the forms carry no meta-object of their own: findChild would
    // take any widget).
    static TfrmNotes* Notes(QWidget& window)
    {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (auto* notes = dynamic_cast<TfrmNotes*>(w))
                return notes;
        }
        return nullptr;
    }
    static TfrmHistogram* Histogram(const QString& caption)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = dynamic_cast<TfrmHistogram*>(w); form && form->windowTitle() == caption)
                return form;
        }
        return nullptr;
    }

    test::TempDir Dir;
    TScriptedPrompter Prompts;
    TPrompterOverride Override{Prompts};
};

TEST_F(ViewLogFormsTest, TravelHistogramsCountTheVisibleSamplesAndOutliveTheLog)
{
    const std::string path = WriteLog("ride.ZKTog", test::TwoRuns());
    TfrmViewLog window({QString::fromStdString(path)});
    QMenu* menu = window.findChild<QMenu*>("mnuHistograms");
    menu->findChild<QAction*>("mnuRearTravelHisto")->trigger();
    TfrmHistogram* rear = Histogram("Histogram - Rear travel");
    ASSERT_NE(rear, nullptr);
    EXPECT_TRUE(rear->isVisible());
    EXPECT_EQ(rear->FirstSample(), window.View().FirstSample + test::ChartOf(window)->PixelToIndex(0));
    EXPECT_EQ(rear->statusBar()->currentMessage(), QString::fromStdString(path));
    EXPECT_EQ(test::Child<QLabel>(*rear, "lblRun")->text().toStdString(), "Run \n1/2");

    // Another log replaces the store; the window recomputes from what it kept.
    const std::string other = WriteLog("other.ZKTog", test::RidingSamples(0, 7000, 15));
    ASSERT_TRUE(window.OpenLogFile(QString::fromStdString(other)));
    test::Child<QAction>(*rear, "actCoarser")->trigger();
    EXPECT_EQ(rear->BinWidth(), 10);
    menu->findChild<QAction*>("mnuRearTravelHisto")->trigger();
    EXPECT_EQ(Histogram("Histogram - Rear travel"), rear);
    EXPECT_EQ(rear->statusBar()->currentMessage(), QString::fromStdString(other));
}

// Regression: the notes action was enabled for a log without runs and opened a note outside
// them. It follows the runs now, and a changed note enables the save action.
TEST_F(ViewLogFormsTest, NotesOnlyWithARunAndAStoredNoteEnablesSave)
{
    const std::string noRuns = WriteLog("short.ZKTog", test::RidingSamples(0, 2000, 15));  // 4 s: no run
    TfrmViewLog window({QString::fromStdString(noRuns)});
    ASSERT_NE(window.Model().Store, nullptr);
    ASSERT_EQ(window.Model().Store->RunCount(), 0);
    EXPECT_FALSE(Action(window, "actShowNotes")->isEnabled());
    Action(window, "actShowNotes")->trigger();
    EXPECT_EQ(Notes(window), nullptr);

    ASSERT_TRUE(window.OpenLogFile(QString::fromStdString(WriteLog("ride.ZKTog", test::TwoRuns()))));
    EXPECT_TRUE(Action(window, "actShowNotes")->isEnabled());
    Action(window, "actNextRun")->trigger();
    Action(window, "actShowNotes")->trigger();
    TfrmNotes* notes = Notes(window);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->NoteRun(), 1);
    test::Child<QLineEdit>(*notes, "edTrack")->setText("dusty");
    // Opening another log first closes the pop-up, storing its note; the save question follows.
    Prompts.AnswerMessage(QMessageBox::No);
    ASSERT_TRUE(window.OpenLogFile(QString::fromStdString(noRuns)));
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_FALSE(Action(window, "actShowNotes")->isEnabled());
}

TEST_F(ViewLogFormsTest, ChangedAnalysisSettingsAreWrittenAndShown)
{
    const std::string path = WriteLog("ride.ZKTog", test::TwoRuns());
    TfrmViewLog window({QString::fromStdString(path)});
    Prompts.AnswerDialog([](QDialog& d) {
        auto& form = static_cast<TfrmConfigure&>(d);
        test::Spin(form, "edMinSpeed")->setValue(15);
        test::Button(form, "BitBtn1")->click();
        return form.result();
    });
    Action(window, "actConfig")->trigger();
    EXPECT_EQ(window.Model().AnalysisConfig.MinSpeed, 15.0f);
    EXPECT_EQ(SettingsIni->ReadFloat("Config", "MinSpeed", 0), 15.0);
    EXPECT_EQ(test::ChartOf(window)->XCount(), 6000);
}

}  // namespace
}  // namespace zkt
