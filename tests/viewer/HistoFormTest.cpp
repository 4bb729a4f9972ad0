#include "HistoForm.h"

#include <QAction>
#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QStatusBar>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

#include "FormsLog.h"
#include "FormsTestSupport.h"
#include "KvGlobals.h"
#include "TempDir.h"

namespace zkt {
namespace {

class HistoFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartSettings("ZKTView");
        test::LoadModel7Controller(Controller);
        test::FillFormsStore(*Store);
    }
    void TearDown() override { SettingsIni.reset(); }

    // The second run of the second session, from its 10th sample to its last.
    void ShowSecondRun(TfrmHistogram& form)
    {
        const int32_t first = Store->RunFirstSample(4);
        form.SetFileName("/logs/ride.ZKTog");
        form.ShowHistogram(Controller, *Store, epFrontTravel, euTravelPercent, first + 10, Store->RunLastSample(4));
    }

    static QAreaSeries* Series(const TfrmHistogram& form)
    {
        return static_cast<QAreaSeries*>(test::Child<QChartView>(form, "Chart1")->chart()->series().first());
    }
    static int BandCount(const TfrmHistogram& form) { return Series(form)->upperSeries()->count() / 2; }

    test::TempDir Dir;
    QWidget MainWindow;
    TController Controller;
    std::unique_ptr<TDataLogStore> Store = std::make_unique<TDataLogStore>();
};

TEST_F(HistoFormTest, FirstUseShowsFivePercentBandsAndWhereTheSpanLies)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    EXPECT_EQ(form.windowTitle(), "Histogram - Front travel");
    EXPECT_EQ(form.BinWidth(), 5);
    EXPECT_EQ(BandCount(form), 20);
    EXPECT_EQ(test::Child<QLabel>(form, "lblSession")->text(), "Session\n2/2");
    EXPECT_EQ(test::Child<QLabel>(form, "lblRun")->text(), "Run \n2/3");
    EXPECT_EQ(test::Child<QLabel>(form, "lblStart")->text(), "0m01s");
    EXPECT_EQ(test::Child<QLabel>(form, "lblStop")->text(), "0m20s");
    EXPECT_EQ(test::Child<QLabel>(form, "lblNbData")->text(), "189 data samples");
    // Travel rises evenly from 5 % to 99.5 %: the average is half way.
    EXPECT_EQ(test::Child<QLabel>(form, "lblAverage")->text(), "Average: 52%");
    EXPECT_EQ(form.statusBar()->currentMessage(), "/logs/ride.ZKTog");
    test::Screenshot(form, "Histogram");
}

// Regression: the area was drawn with a dark outline, which a series without a line has not.
TEST_F(HistoFormTest, TheAreaHasNoOutline)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    EXPECT_EQ(Series(form)->pen().style(), Qt::NoPen);
}

TEST_F(HistoFormTest, CoarserSmootherAndCountChangeOnlyTheView)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    test::Child<QAction>(form, "actCoarser")->trigger();
    EXPECT_EQ(BandCount(form), 10);
    test::Child<QAction>(form, "actCoarser")->trigger();
    EXPECT_EQ(form.BinWidth(), 10);
    test::Child<QRadioButton>(form, "rbCount")->click();
    EXPECT_EQ(test::Child<QChartView>(form, "Chart1")->chart()->axes(Qt::Vertical).first()->titleText(), "Count");
    // Counts: 19 or 20 samples per 10 % band.
    EXPECT_EQ(Series(form)->upperSeries()->at(10).y(), 20);
    for (int i = 0; i < 4; ++i)
        test::Child<QAction>(form, "actSmoother")->trigger();
    EXPECT_EQ(form.BinWidth(), 1);
    EXPECT_EQ(BandCount(form), 100);
    test::Screenshot(form, "HistogramCount");
    form.resize(640, 400);
    test::Screenshot(form, "HistogramSmall");

    // A new span keeps the band width and the count view.
    ShowSecondRun(form);
    EXPECT_EQ(form.BinWidth(), 1);
    EXPECT_TRUE(test::Child<QRadioButton>(form, "rbCount")->isChecked());
}

// Regression: the window read the store's samples each time it recomputed, so a log opened
// behind it (the store freed) made it read freed memory. It keeps the values now.
TEST_F(HistoFormTest, RecomputingNeedsNoStoreOnceShown)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    const QString average = test::Child<QLabel>(form, "lblAverage")->text();
    Store.reset();
    test::Child<QAction>(form, "actCoarser")->trigger();
    test::Child<QRadioButton>(form, "rbCount")->click();
    test::Child<QCheckBox>(form, "cbDiscardFirst")->click();
    EXPECT_EQ(test::Child<QLabel>(form, "lblAverage")->text(), average);
    EXPECT_EQ(BandCount(form), 10);
}

TEST_F(HistoFormTest, TheDiscardChoiceIsWrittenOnClickAndReadOnEachShow)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    EXPECT_FALSE(test::Child<QCheckBox>(form, "cbDiscardFirst")->isChecked());
    test::Child<QCheckBox>(form, "cbDiscardFirst")->click();
    EXPECT_TRUE(SettingsIni->ReadBool("Histograms", "DiscardFirstSlot", false));
    // The span's lowest occupied band holds its first sample only (5 %), left out now.
    EXPECT_EQ(test::Child<QLabel>(form, "lblNbData")->text().toStdString(), "188 data samples");

    SettingsIni->DeleteKey("Histograms", "DiscardFirstSlot");
    ShowSecondRun(form);
    EXPECT_FALSE(test::Child<QCheckBox>(form, "cbDiscardFirst")->isChecked());
    EXPECT_FALSE(SettingsIni->ValueExists("Histograms", "DiscardFirstSlot"));
}

TEST_F(HistoFormTest, MainWindowButtonBringsTheMainWindowForward)
{
    TfrmHistogram form(&MainWindow);
    ShowSecondRun(form);
    EXPECT_FALSE(MainWindow.isVisible());
    test::Child<QAction>(form, "actMainWindow")->trigger();
    EXPECT_TRUE(MainWindow.isVisible());
}

}  // namespace
}  // namespace zkt
