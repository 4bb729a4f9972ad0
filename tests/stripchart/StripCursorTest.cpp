#include "ChartFixture.h"

namespace zkt::test {
namespace {

// A plot 500 pixels wide over 1000 samples at one pixel each (a sample every 10 ms, 100 pixels
// per second): the last column is 999.
class CursorTest : public ChartTest {
protected:
    void SetUp() override
    {
        MakeChart(624, 248);
        Fill(1, 1000, 0.01, [](int, int i) { return i % 7; });
        chart->SetXScale(0.01);
        chart->AddCursor();
        cursor = &chart->Cursors(0);
        cursor->OnChange = [this](TStripCursor&) { ++changes; };
    }

    void ButtonMouse(TSpeedButton& Button, QEvent::Type Type, QPoint At, Qt::KeyboardModifiers Mods)
    {
        QMouseEvent e(Type, QPointF(At), Button.mapToGlobal(QPointF(At)), Qt::LeftButton,
                      Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Mods);
        QApplication::sendEvent(&Button, &e);
    }

    TStripCursor* cursor = nullptr;
    int changes = 0;
};

TEST_F(CursorTest, MovesFireOnChangeOncePerMove)
{
    ASSERT_EQ(chart->PlotRect().Width(), 500);
    EXPECT_EQ(cursor->Index(), 0);
    cursor->SetIndex(0);
    EXPECT_EQ(changes, 0);
    cursor->SetIndex(5);
    EXPECT_EQ(changes, 1);
    cursor->SetX(2.505);
    EXPECT_EQ(cursor->Index(), 251);
    cursor->SetX(1e9);
    EXPECT_EQ(cursor->Index(), 999);
    cursor->SetX(-3);
    EXPECT_EQ(cursor->Index(), 0);
    EXPECT_EQ(changes, 4);
    cursor->SetPixel(42);
    EXPECT_EQ(cursor->Index(), 42);
    EXPECT_EQ(cursor->PixelPos(), 42);
    EXPECT_DOUBLE_EQ(cursor->X(), 0.42);
    cursor->SetIndex(-1);
    EXPECT_EQ(cursor->PixelPos(), -1);
}

TEST_F(CursorTest, EnsureVisibleScrollsByTheFractions)
{
    cursor->SetIndex(600);  // 100 pixels right of the plot
    cursor->EnsureVisible(0.2f, 0.2f);
    EXPECT_EQ(chart->ScrollPos(), 200);
    EXPECT_EQ(cursor->PixelPos(), 400);  // 100 pixels left of the right edge
    cursor->EnsureVisible(0.2f, 0.2f);
    EXPECT_EQ(chart->ScrollPos(), 200);  // in view: nothing

    chart->ScrollTo(0, true);
    cursor->SetIndex(990);
    cursor->EnsureVisible(0.2f, 0.2f);
    EXPECT_EQ(chart->ScrollPos(), 999 - 500);  // stops with the last column at the right edge

    cursor->SetIndex(100);
    cursor->EnsureVisible(0.2f, 0.2f);
    EXPECT_EQ(chart->ScrollPos(), 0);  // would be -100: not below 0
    chart->ScrollTo(300, true);
    cursor->EnsureVisible(0, 0);
    EXPECT_EQ(chart->ScrollPos(), 100);
}

TEST_F(CursorTest, ButtonsFollowTheCursorOrHideLeftOfThePanel)
{
    cursor->SetIndex(100);
    cursor->ShowButtons(true);
    ASSERT_TRUE(cursor->ButtonsVisible());
    ASSERT_EQ(chart->findChild<QWidget*>("TopPanel")->findChild<TSpeedButton*>("ExpandButton"),
              cursor->Button(TCursorButton::Expand));
    EXPECT_EQ(cursor->Button(TCursorButton::Expand)->geometry(), QRect(64 + 100 - 12, 2, 24, 15));
    EXPECT_EQ(cursor->Button(TCursorButton::Contract)->geometry(), QRect(64 + 100 - 12, 16, 24, 15));
    EXPECT_TRUE(cursor->Button(TCursorButton::Contract)
                    ->toolTip()
                    .contains("Contract horizontally around cursor\nPress and hold Ctrl"));
    chart->ScrollTo(300, true);
    EXPECT_EQ(cursor->Button(TCursorButton::Expand)->x(), -32 - 12);
    chart->ScrollTo(50, true);
    EXPECT_EQ(cursor->Button(TCursorButton::Expand)->x(), 64 + 50 - 12);
    cursor->SetIndex(200);
    EXPECT_EQ(cursor->Button(TCursorButton::Contract)->x(), 64 + 150 - 12);
    cursor->ShowButtons(false);
    EXPECT_FALSE(cursor->ButtonsVisible());

    chart->SetTopToolBar(false);
    EXPECT_EQ(cursor->Button(TCursorButton::Expand), nullptr);
    cursor->ShowButtons(true);  // no panel, no buttons
    EXPECT_FALSE(cursor->ButtonsVisible());
}

TEST_F(CursorTest, ExpandThenContractKeepsScaleAndCursorPixel)
{
    cursor->SetIndex(300);
    chart->ScrollTo(100, true);
    cursor->ShowButtons(true);
    ASSERT_EQ(cursor->PixelPos(), 200);
    cursor->Button(TCursorButton::Expand)->click();
    EXPECT_NEAR(chart->XScale(), 0.01 / 1.3, 1e-15);
    EXPECT_EQ(cursor->PixelPos(), 200);
    cursor->Button(TCursorButton::Contract)->click();
    EXPECT_NEAR(chart->XScale(), 0.01, 1e-15);
    EXPECT_EQ(cursor->PixelPos(), 200);
    EXPECT_EQ(chart->ScrollPos(), 100);
}

TEST_F(CursorTest, CtrlPressShowsFullViewsUntilRelease)
{
    cursor->SetIndex(300);
    chart->ScrollTo(200, true);
    cursor->ShowButtons(true);
    TSpeedButton& contract = *cursor->Button(TCursorButton::Contract);

    ButtonMouse(contract, QEvent::MouseButtonPress, {5, 5}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(chart->XScale(), 9.99 / 500);  // the whole record fits the plot
    EXPECT_EQ(chart->ScrollPos(), 0);
    EXPECT_GT(cursor->SavedXScale(), 0);
    ButtonMouse(contract, QEvent::MouseButtonRelease, {-40, 30}, Qt::ControlModifier);  // released elsewhere
    EXPECT_DOUBLE_EQ(chart->XScale(), 0.01);
    EXPECT_EQ(chart->ScrollPos(), 200);
    EXPECT_EQ(cursor->SavedXScale(), 0);
    // Regression: the thumb stayed where the full contraction had put it.
    EXPECT_EQ(ScrollBar().value(), 200 / chart->ScrollUnit());

    TSpeedButton& expand = *cursor->Button(TCursorButton::Expand);
    ButtonMouse(expand, QEvent::MouseButtonPress, {5, 5}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(chart->XScale(), 9.99 / 3000);  // three pixels per sample
    EXPECT_EQ(cursor->PixelPos(), 100);
    ButtonMouse(expand, QEvent::MouseButtonRelease, {5, 5}, Qt::ControlModifier);  // over the button
    EXPECT_DOUBLE_EQ(chart->XScale(), 0.01);
    EXPECT_EQ(chart->ScrollPos(), 200);

    ButtonMouse(expand, QEvent::MouseButtonPress, {5, 5}, Qt::NoModifier);  // a plain click zooms
    ButtonMouse(expand, QEvent::MouseButtonRelease, {5, 5}, Qt::NoModifier);
    EXPECT_NEAR(chart->XScale(), 0.01 / 1.3, 1e-15);
    EXPECT_EQ(cursor->PixelPos(), 100);
}

// Every cursor's buttons stand centred on its line, or out of sight while the line is not in
// the plot.
void ExpectButtonsOnTheirLines(const TECMStripChart& Chart)
{
    const TRect& plot = Chart.PlotRect();
    for (int32_t k = 0; k < Chart.CursorCount(); ++k) {
        const TStripCursor& cursor = Chart.Cursors(k);
        const int32_t line = cursor.PixelPos() + plot.Left;
        const bool inPlot = cursor.PixelPos() >= 0 && line < plot.Right;
        for (TCursorButton which : {TCursorButton::Expand, TCursorButton::Contract}) {
            const QRect at = cursor.Button(which)->geometry();
            if (inPlot)
                EXPECT_EQ(at.left() + at.width() / 2, line) << "cursor " << k;
            else
                EXPECT_LT(at.right(), 0) << "cursor " << k << " off the plot at " << line;
        }
    }
}

// Regression: the buttons moved only when the scroll position changed, so a change of scale,
// layout or size left them behind their lines.
TEST_F(ChartTest, CursorButtonsFollowTheirLinesAfterEveryChange)
{
    MakeRide(1280, 720);
    FitToWidth();
    ExpectButtonsOnTheirLines(*chart);
    SaveScreenshot("ride-1280x720-fit");

    chart->ZoomButton(TZoomButton::LeftExpand)->click();  // at the start of the record
    ASSERT_EQ(chart->ScrollPos(), 0);
    ExpectButtonsOnTheirLines(*chart);

    chart->SetXScale(0.01);
    chart->ScrollTo(2300, true);  // the first cursor's line in the plot's right part
    ExpectButtonsOnTheirLines(*chart);
    ASSERT_EQ(chart->Cursors(0).PixelPos(), 700);
    chart->resize(640, chart->height());  // its line leaves the plot
    ASSERT_GE(chart->Cursors(0).PixelPos() + chart->PlotRect().Left, chart->PlotRect().Right);
    ExpectButtonsOnTheirLines(*chart);
    chart->resize(1280, chart->height());
    ExpectButtonsOnTheirLines(*chart);
    EXPECT_EQ(ScrollRepaintDifferences(41), 0);
    ExpectButtonsOnTheirLines(*chart);

    chart->SetXData(chart->XData());  // no sample marked: no line, no buttons in sight
    ExpectButtonsOnTheirLines(*chart);
    EXPECT_LT(chart->Cursors(0).Button(TCursorButton::Expand)->geometry().right(), 0);
}

}  // namespace
}  // namespace zkt::test
