#include <algorithm>
#include <cmath>
#include <limits>

#include "ButtonCaption.h"
#include "ChartFixture.h"

namespace zkt::test {
namespace {

// One channel 200 pixels high (client 800 x 248, plot rows 28..228).
class ChannelTest : public ChartTest {
protected:
    void SetUp() override
    {
        MakeChart(800, 248);
        Fill(1, 100, 1, [](int, int i) { return 2 + (i % 11); });  // values 2..12
        ch = chart->Channels(0);
        ch->Axis().SetRange(0, 100, 0);
    }
    void Press(TAxisButton Which) { ch->AxisButton(Which)->click(); }
    TStripChannel* ch = nullptr;
};

TEST_F(ChannelTest, SetRangeChoosesStepAndTicks)
{
    ASSERT_EQ(ch->Height(), 200);
    EXPECT_EQ(ch->Axis().Step(), 20);
    EXPECT_EQ(ch->Scale(), 2);
    EXPECT_EQ(ch->Axis().TickPix(), (std::vector<int32_t>{0, 40, 80, 120, 160, 200}));
    EXPECT_EQ(ch->Axis().LabelDecimals(), 0);

    ch->Axis().SetRange(100, 0, 0);
    EXPECT_EQ(ch->Axis().Step(), -20);
    EXPECT_EQ(ch->Axis().FirstTick(), -5);
    EXPECT_EQ(ch->Scale(), -2);
    EXPECT_EQ(ch->RowMap().Row(100), 199);  // 100 at the bottom, 0 at the top
    EXPECT_EQ(ch->RowMap().Row(0), 0);

    ch->Axis().SetRange(5, 5, 0);
    EXPECT_DOUBLE_EQ(ch->Axis().Max(), 5.001);
    EXPECT_DOUBLE_EQ(ch->Axis().Step(), 0.0002);
    EXPECT_EQ(ch->Axis().LabelDecimals(), 4);
}

TEST_F(ChannelTest, NonFiniteRangesAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    ch->Axis().SetRange(-inf, 5, 0);
    ch->Axis().SetRange(0, std::nan(""), 0);
    ch->Axis().SetRange(-1e308, 1e308, 0);  // the span overflows
    ch->Axis().SetRange(0, 10, inf);
    EXPECT_EQ(ch->Axis().Min(), 0);
    EXPECT_EQ(ch->Axis().Max(), 100);
    EXPECT_EQ(ch->Axis().Step(), 20);
}

TEST_F(ChannelTest, LowChannelGetsAStep)
{
    // Regression: the step search never ended on channels lower than about 5 pixels.
    MakeChart(800, 51);  // plot of 3 rows
    Fill(1, 10, 1, [](int, int) { return 1.0; });
    TStripChannel& low = *chart->Channels(0);
    ASSERT_EQ(low.Height(), 3);
    low.Axis().SetRange(0, 100, 0);
    EXPECT_GT(low.Axis().Step(), 0);
    EXPECT_LE(low.Axis().TickPix().size(), 2u);
}

TEST_F(ChannelTest, AxisButtons)
{
    Press(TAxisButton::ExpandDown);  // Expand axis down
    EXPECT_NEAR(ch->Axis().Min(), 100 - 100 / 1.4, 1e-9);
    EXPECT_EQ(ch->Axis().Max(), 100);
    Press(TAxisButton::ContractUp);  // Contract axis up
    EXPECT_NEAR(ch->Axis().Min(), 0, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 100, 1e-9);
    EXPECT_EQ(ch->Axis().Step(), 20);

    Press(TAxisButton::ShiftUp);  // Shift axis up keeps the step
    EXPECT_NEAR(ch->Axis().Min(), 12.5, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 112.5, 1e-9);
    EXPECT_EQ(ch->Axis().Step(), 20);
    Press(TAxisButton::ShiftDown);
    EXPECT_NEAR(ch->Axis().Min(), 0, 1e-9);

    Press(TAxisButton::ExpandCenter);  // Expand axis from center
    EXPECT_NEAR(ch->Axis().Min(), 50 - 50 / 1.4, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 50 + 50 / 1.4, 1e-9);
    Press(TAxisButton::ContractDown);  // Contract axis down keeps Min
    EXPECT_NEAR(ch->Axis().Min(), 50 - 50 / 1.4, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 50 - 50 / 1.4 + 100 / 1.4 * 1.4, 1e-9);

    Press(TAxisButton::AutoAll);  // Auto all over 2..12
    EXPECT_NEAR(ch->Axis().Min(), 1, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 13, 1e-9);

    ch->DefaultMin = 10;
    ch->DefaultMax = 90;
    ch->Axis().SetRange(100, 0, 0);
    Press(TAxisButton::Default);  // Def. on an inverted axis applies the defaults inverted
    EXPECT_EQ(ch->Axis().Min(), 90);
    EXPECT_EQ(ch->Axis().Max(), 10);
    Press(TAxisButton::AutoAll);  // Auto all keeps an inverted axis inverted
    EXPECT_NEAR(ch->Axis().Min(), 13, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), 1, 1e-9);
    EXPECT_EQ(ch->AxisButton(TAxisButton::AutoAll)->text(), "Auto all");
    EXPECT_EQ(ch->AxisButton(TAxisButton::ShiftUp)->toolTip(), "Shift axis up");
}

TEST_F(ChannelTest, AutoScaleSkipsNonFiniteValues)
{
    Fill(1, 5, 1, [](int, int i) {
        return i == 0 ? std::numeric_limits<double>::infinity() : i == 1 ? std::nan("") : 3.0;
    });
    ch->AutoScale(false, false);
    EXPECT_EQ(ch->Axis().Min(), 3);
    EXPECT_DOUBLE_EQ(ch->Axis().Max(), 3.001);

    ch->Axis().SetRange(0, 100, 0);
    Fill(1, 5, 1, [](int, int) { return -std::numeric_limits<double>::infinity(); });
    ch->AutoScale(false, false);  // nothing finite: the range stays
    EXPECT_EQ(ch->Axis().Min(), 0);
    EXPECT_EQ(ch->Axis().Max(), 100);
    chart->SetXData({});
    ch->AutoScale(false, false);
    EXPECT_EQ(ch->Axis().Max(), 100);
}

TEST_F(ChannelTest, SetValuesTakesAWholeRangeFittedToTheSamples)
{
    ch->SetValues({7, 8, 9});
    ASSERT_EQ(ch->Values().size(), 100u);
    EXPECT_EQ(ch->Value(2), 9);
    EXPECT_EQ(ch->Value(3), 0);
    ch->SetValues(TSingleDynArray(150, 1.0f));
    EXPECT_EQ(ch->Values().size(), 100u);
}

TEST_F(ChannelTest, AutoViewUsesTheSamplesInViewAndOneOnEitherSide)
{
    Fill(1, 1000, 1, [](int, int i) { return i; });  // 1 pixel per sample
    chart->ScrollTo(100, true);
    Press(TAxisButton::AutoView);
    const double lo = 100, hi = 100 + ch->Width();  // p(first) > 100, one back; p(last) < 100 + w, one on
    EXPECT_NEAR(ch->Axis().Min(), lo - (hi - lo) * 0.1, 1e-9);
    EXPECT_NEAR(ch->Axis().Max(), hi + (hi - lo) * 0.1, 1e-9);
}

TEST_F(ChannelTest, ButtonsFollowTheRightPanel)
{
    // Positions in the panel's rows: the channel spans chart rows 28..228, the panel starts at 28.
    EXPECT_EQ(ch->AxisButton(TAxisButton::ExpandDown)->geometry(), QRect(0, 8, 16, 16));
    EXPECT_EQ(ch->AxisButton(TAxisButton::ExpandUp)->geometry(), QRect(0, 200 - 16 - 8, 16, 16));
    EXPECT_EQ(ch->AxisButton(TAxisButton::ExpandCenter)->geometry(), QRect(0, 100 - 8, 16, 16));
    EXPECT_EQ(ch->AxisButton(TAxisButton::AutoAll)->geometry(), QRect(0, 92 - 20, 56, 16));
    EXPECT_EQ(ch->AxisButton(TAxisButton::AutoView)->geometry(), QRect(0, 92 + 20, 56, 16));
    EXPECT_EQ(ch->AxisButton(TAxisButton::Default)->geometry(), QRect(32, 92, 24, 16));

    chart->SetRightToolBar(false);
    EXPECT_EQ(ch->AxisButton(TAxisButton::ExpandDown), nullptr);
    chart->AddChannel();
    EXPECT_EQ(chart->Channels(1)->AxisButton(TAxisButton::ExpandDown), nullptr);
    chart->SetRightToolBar(true);
    ASSERT_NE(chart->Channels(1)->AxisButton(TAxisButton::ShiftDown), nullptr);
    EXPECT_EQ(chart->findChild<QWidget*>("RightPanel")->findChildren<TSpeedButton*>().size(), 22u);
    chart->DeleteChannel(1);
    EXPECT_EQ(chart->findChild<QWidget*>("RightPanel")->findChildren<TSpeedButton*>().size(), 11u);
}

// Regression: an axis kept its step when the window shrank, piling its labels 3 pixels apart.
TEST_F(ChartTest, ShrinkingTakesTheStepTheNewHeightAllows)
{
    MakeRide(1920, 1080);
    const int labelHeight = QFontMetrics(chart->ScaleFont()).height();
    for (QSize size : {QSize(1024, 600), QSize(640, 360), QSize(320, 200)}) {
        chart->resize(size.width(), size.height() + ScrollBar().sizeHint().height());
        SaveScreenshot(QString("ride-shrunk-to-%1x%2").arg(size.width()).arg(size.height()));
        for (int k = 0; k < chart->ChannelCount(); ++k) {
            const TESCYAxis& axis = chart->Channels(k)->Axis();
            const double ranges[5][2] = {{0, 200}, {0, 200}, {0, 50}, {0, 50}, {-4, 8}};
            EXPECT_EQ(axis.Min(), ranges[k][0]);  // the range stays
            EXPECT_EQ(axis.Max(), ranges[k][1]);
            const auto& ticks = axis.TickPix();
            for (size_t j = 1; j < ticks.size(); ++j)
                EXPECT_GE(ticks[j] - ticks[j - 1], labelHeight) << size.width() << " channel " << k;
        }
        EXPECT_EQ(ScrollRepaintDifferences(41), 0);
    }
}

// Regression: an axis made coarser while the chart was small kept that step when it grew back
// (a travel channel went from 8 labels and its grid to one half-covered "0" and no grid).
TEST_F(ChartTest, GrowingBackGivesThePictureOfBefore)
{
    MakeRide(1920, 1080);
    const int bar = ScrollBar().sizeHint().height();
    std::vector<double> steps;
    for (int k = 0; k < chart->ChannelCount(); ++k)
        steps.push_back(chart->Channels(k)->Axis().Step());
    const QImage before = PaintAll();

    chart->resize(320, 200 + bar);
    ASSERT_NE(chart->Channels(0)->Axis().Step(), steps[0]);  // too low for the labels of before
    // A shift while small keeps the chosen step, not the one the low channel shows.
    chart->Channels(1)->AxisButton(TAxisButton::ShiftUp)->click();
    chart->Channels(1)->AxisButton(TAxisButton::ShiftDown)->click();

    chart->resize(1920, 1080 + bar);
    for (int k = 0; k < chart->ChannelCount(); ++k)
        EXPECT_EQ(chart->Channels(k)->Axis().Step(), steps[k]) << "channel " << k;
    SaveScreenshot("ride-grown-back-to-1920x1080");
    EXPECT_TRUE(PaintAll() == before);
}

// Regression: "Auto view" needed 59 pixels in a 56-pixel button and lost its "A", "Def." its dot;
// then both filled their frames' insides, their letters touching the frames as if cut.
TEST_F(ChartTest, CaptionsFitTheirButtons)
{
    MakeRide(1280, 720);
    SaveScreenshot("ride-1280x720");
    for (TAxisButton which : {TAxisButton::AutoAll, TAxisButton::AutoView, TAxisButton::Default}) {
        TSpeedButton& button = *chart->Channels(0)->AxisButton(which);
        const QString caption = button.text();
        EXPECT_TRUE(CaptionInsideFrame(button));

        // The caption's letters show whole: as wide as the caption drawn unclipped.
        const QFontMetrics metrics(button.font());
        const QImage with = button.grab().toImage();
        button.setText("");
        const QImage without = button.grab().toImage();
        button.setText(caption);
        QImage free(200, button.height(), QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter p(&free);
            p.setFont(button.font());
            p.setPen(Qt::black);
            p.drawText(QPoint(20, metrics.ascent()), caption);
        }
        QImage blank(free.size(), free.format());
        blank.fill(Qt::white);
        EXPECT_GE(InkColumns(with, without).Span(), InkColumns(free, blank).Span() - 1) << caption.toStdString();
    }
}

}  // namespace
}  // namespace zkt::test
