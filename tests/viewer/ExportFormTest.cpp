/*
 * Tests the export dialog on a strip chart that shows the second run of the forms log store. SetUp
 * loads the controller and store, sizes the chart, builds its channels from Layout and fills it
 * from ComputeRun. Export scripts the modal dialog through the prompter, and Written reads the
 * file back as tab-delimited rows.
 */
#include "ExportForm.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include "DelimitedText.h"
#include "ECMSChart.h"
#include "FormsLog.h"
#include "FormsTestSupport.h"
#include "Prompter.h"
#include "RunChart.h"
#include "StripChannel.h"
#include "TempDir.h"

namespace zkt {
namespace {

// The chart as the viewer shows the second run of the forms log: front travel in cm and the
// vertical acceleration in g.
class ExportFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadModel7Controller(Controller);
        test::FillFormsStore(Store);
        // The chart is never shown, so the resize event is delivered by hand to give it its 900 by
        // 400 size before the channels and samples go in.
        Chart.resize(900, 400);
        QResizeEvent resize(Chart.size(), Chart.size());
        QCoreApplication::sendEvent(&Chart, &resize);
        RebuildChannels(Chart, Layout);
        TRunView view = ComputeRun(Store, Controller, Layout, Config, 1);
        // Kept for TfrmExport::Execute, which takes the run's first store sample along with the
        // chart.
        FirstSample = view.FirstSample;
        Chart.BeginUpdate();
        ShowRunInChart(Chart, view, Layout, Config);
        Chart.EndUpdate();
    }
    // Tests may change the global separator, so it is set back to a point after each one.
    void TearDown() override { DecimalSeparator = '.'; }

    // Opens the export for channel 0; answer gets the dialog and gives its result.
    void Export(const std::function<int(TfrmExport&)>& answer)
    {
        Prompts.AnswerDialog([&](QDialog& d) { return answer(static_cast<TfrmExport&>(d)); });
        // Channel 0 is the selected channel, front travel in cm.
        TfrmExport::Execute(Store, Chart, FirstSample, 0);
    }
    static int ClickOk(TfrmExport& form)
    {
        test::Button(form, "BitBtn1")->click();
        return form.result();
    }
    // The export window, which the chart's window owns once made.
    QDialog& Form() const { return *test::Child<QDialog>(Chart, "frmExport"); }
    std::vector<std::vector<std::string>> Written() const { return test::ReadDelimited(test::ReadFileBytes(Path)); }

    test::TempDir Dir;
    std::string Path = Dir.File("ride.txt");
    TScriptedPrompter Prompts;
    TPrompterOverride Override{Prompts};
    TController Controller;
    TDataLogStore Store;
    TAnalysisConfig Config;
    TDisplayArray Layout = {{epFrontTravel, euCm, {}}, {epVerticalAccel, euG, {}}};
    TECMStripChart Chart;
    int32_t FirstSample = 0;
};

TEST_F(ExportFormTest, TheWholeRunOfTheSelectedChannelAsShown)
{
    Prompts.AnswerFile(QString::fromStdString(Path));
    Export([&](TfrmExport& form) {
        EXPECT_EQ(form.windowTitle(), "ZKTView - Export");
        EXPECT_EQ(test::Child<QLabel>(form, "lblCurrentRun")->text(), "Session 1/2, run 2/3, 200 data samples");
        EXPECT_EQ(test::Child<QLabel>(form, "lblSelectedData")->text(), "Front travel (cm)");
        EXPECT_EQ(test::Child<QLabel>(form, "lblViewedChannels")->text(), "2 channels");
        test::Screenshot(form, "Export");
        return ClickOk(form);
    });
    const auto rows = Written();
    // A title row, a header row and one row for each of the 200 samples.
    ASSERT_EQ(rows.size(), 202u);
    EXPECT_EQ(rows[0], std::vector<std::string>{"Session 1/2, run 2/3, 200 data samples"});
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Time (sec)", "Front travel (cm)"}));
    const TStripChannel& travel = *Chart.Channels(0);
    for (size_t i = 0; i < 200; ++i) {
        ASSERT_EQ(rows[i + 2].size(), 2u);
        // The time has exactly three decimals: the string ends three characters after the point.
        EXPECT_EQ(rows[i + 2][0].size(), rows[i + 2][0].find('.') + 4) << "three decimals";
        EXPECT_NEAR(std::stod(rows[i + 2][0]), Chart.XValues(static_cast<int32_t>(i)), 0.0005);
        // Each row must match what the chart itself holds: the time within half a millisecond, the
        // travel within 0.05.
        EXPECT_NEAR(std::stod(rows[i + 2][1]), travel.Value(static_cast<int32_t>(i)), 0.05);
    }
}

TEST_F(ExportFormTest, ThePartInDisplayOfAllChannelsWithADecimalComma)
{
    DecimalSeparator = ',';
    Chart.SetXScale(0.01);  // 100 pixels a second: under half the run is visible
    const int32_t first = Chart.PixelToIndex(0);
    // The samples at the plot's left and right edges bound the part in display.
    const int32_t last = Chart.PixelToIndex(Chart.PlotRect().Width());
    ASSERT_LT(last - first + 1, 200);
    Prompts.AnswerFile(QString::fromStdString(Path));
    Export([&](TfrmExport& form) {
        test::Child<QRadioButton>(form, "rbCurrentPart")->click();
        // The radio buttons switch from the whole run to the current part and from the selected
        // channel to all channels.
        test::Child<QRadioButton>(form, "rbAllData")->click();
        return ClickOk(form);
    });
    const auto rows = Written();
    ASSERT_EQ(rows.size(), static_cast<size_t>(last - first + 1 + 2));
    // The title row repeats the label that the dialog shows for the current part and counts only
    // the visible samples.
    EXPECT_EQ(QString::fromStdString(rows[0][0]), test::Child<QLabel>(Form(), "lblCurrentPart")->text());
    EXPECT_TRUE(rows[0][0].ends_with(", " + std::to_string(last - first + 1) + " data samples"));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Time (sec)", "Front travel (cm)", "Vertical accel. (g)"}));
    EXPECT_EQ(rows[2].size(), 3u);
    // The decimal comma appears in the time column.
    EXPECT_NE(rows.back()[0].find(','), std::string::npos);
}

TEST_F(ExportFormTest, CancelWritesNothing)
{
    // A file with known content shows whether either cancel wrote anything.
    test::WriteFileBytes(Path, "kept");
    // The save dialog cancelled: the export window closes without writing.
    Prompts.AnswerFile(QString());
    Export([](TfrmExport& form) { return ClickOk(form); });
    // The export window cancelled: no file is asked for.
    Export([](TfrmExport& form) {
        test::Button(form, "BitBtn2")->click();
        return form.result();
    });
    EXPECT_EQ(test::ReadFileBytes(Path), "kept");
    int fileDialogs = 0;
    for (const TPromptRecord& prompt : Prompts.Asked())
        fileDialogs += prompt.Kind == TPromptKind::SaveFile;
    // Only the first export reached the save dialog; the second was cancelled before asking for a
    // file.
    EXPECT_EQ(fileDialogs, 1);
}

TEST_F(ExportFormTest, AFileThatCannotBeWrittenEndsInTheErrorBox)
{
    // The file cannot be created because its folder does not exist.
    Prompts.AnswerFile(QString::fromStdString(Dir.File("missing/ride.txt")));
    Export([](TfrmExport& form) { return ClickOk(form); });
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_TRUE(Prompts.Messages()[0].startsWith("Cannot create file"));
    // After the error box the export window is closed as well.
    EXPECT_FALSE(Form().isVisible());
}

}  // namespace
}  // namespace zkt
