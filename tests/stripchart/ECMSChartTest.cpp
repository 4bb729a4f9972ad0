#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>

#include <QContextMenuEvent>
#include <QMenu>

#include "ChartFixture.h"
#include "FailingAllocation.h"

namespace zkt::test {
namespace {

TEST_F(ChartTest, LayoutStacksChannelsWithinOnePixel)
{
    MakeChart(800, 148);  // plot from row 28 (under the top panel) to row 128
    Fill(3, 0, 0.01, [](int, int) { return 0.0; });
    EXPECT_EQ(chart->PlotRect(), (TRect{64, 28, 740, 128}));
    const int32_t bottoms[] = {61, 94, 128};
    int32_t top = 28;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(chart->Channels(k)->Rect(), (TRect{64, top, 740, bottoms[k]})) << k;
        top = bottoms[k];
    }
    EXPECT_EQ(chart->Channels(-1), nullptr);
    EXPECT_EQ(chart->Channels(3), nullptr);

    chart->SetTopToolBar(false);
    chart->SetRightToolBar(false);
    EXPECT_EQ(chart->PlotRect(), (TRect{64, 0, 800, 128}));
    const int32_t bar = ScrollBar().height();
    chart->SetHorizontalScrollBar(false);  // the client area takes the bar's rows
    EXPECT_EQ(chart->PlotRect().Bottom, 128 + bar);
    EXPECT_FALSE(ScrollBar().isVisible());
    EXPECT_EQ(chart->findChild<QWidget*>("TopPanel"), nullptr);
    EXPECT_EQ(chart->ZoomButton(TZoomButton::LeftExpand), nullptr);
}

TEST_F(ChartTest, XScaleRules)
{
    MakeChart(800, 300);
    chart->SetXScale(0.25);
    EXPECT_DOUBLE_EQ(chart->PixelsPerUnit(), 4);
    EXPECT_DOUBLE_EQ(chart->GridStep(), 50);
    EXPECT_EQ(chart->TimeLabelLevel(), 0);
    chart->SetXScale(0);
    EXPECT_DOUBLE_EQ(chart->PixelsPerUnit(), 1);
    // Regression: an infinite scale made the grid step search loop for ever.
    chart->SetXScale(std::numeric_limits<double>::infinity());
    chart->SetXScale(std::nan(""));
    EXPECT_DOUBLE_EQ(chart->PixelsPerUnit(), 1);
    EXPECT_DOUBLE_EQ(chart->GridStep(), 100);
}

TEST_F(ChartTest, UnmatchedEndUpdateStaysAtZeroAndRebuilds)
{
    MakeChart(800, 300);
    Fill(1, 100, 1, [](int, int i) { return i; });
    EXPECT_EQ(chart->ColumnCount(), 100);
    chart->SetXScale(10);  // 0.1 pixel per second: ten columns
    chart->EndUpdate();
    EXPECT_EQ(chart->UpdateCount(), 0);
    EXPECT_EQ(chart->ColumnCount(), 11);
    chart->BeginUpdate();
    chart->SetXScale(1);
    EXPECT_EQ(chart->ColumnCount(), 11);  // nothing rebuilt inside the bracket
    chart->EndUpdate();
    EXPECT_EQ(chart->ColumnCount(), 100);

    // Adding channels and data inside a bracket rebuilds once, at its end.
    chart->BeginUpdate();
    chart->SetXData(TDoubleDynArray(300, 0.0));
    chart->AddChannel();
    chart->AddChannel();
    EXPECT_EQ(chart->ColumnCount(), 100);
    chart->EndUpdate();
    EXPECT_EQ(chart->ColumnCount(), 1);
    EXPECT_EQ(chart->Channels(2)->YPix().size(), chart->ColumnX().size());
}

TEST_F(ChartTest, ScrollBarFollowsDataAndScrolls)
{
    MakeChart(800, 300);
    Fill(1, 100001, 1, [](int, int) { return 0.0; });  // last column 100000
    QScrollBar& bar = ScrollBar();
    const int32_t pw = chart->PlotRect().Width();
    const TScrollBarNumbers n = ScrollBarNumbersFor(100000, pw);
    EXPECT_EQ(chart->ScrollUnit(), 4);
    EXPECT_EQ(bar.maximum(), n.SliderMax());
    EXPECT_EQ(bar.pageStep(), n.SliderPage());

    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(chart->ScrollPos(), 41);  // client width 800: 800 div 20 + 1
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(chart->ScrollPos(), 41 + 760);
    EXPECT_EQ(bar.value(), (41 + 760) / 4);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(chart->ScrollPos(), 760);
    bar.setSliderDown(true);
    bar.setSliderPosition(1000);
    bar.setSliderDown(false);
    EXPECT_EQ(chart->ScrollPos(), 4000);

    // Regression: the thumb went stale when new data reset the scroll position.
    Fill(1, 100001, 1, [](int, int) { return 1.0; });
    EXPECT_EQ(chart->ScrollPos(), 0);
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(ChartTest, ZoomButtonsKeepTheirEdge)
{
    MakeChart(800, 300);
    Fill(1, 5000, 1, [](int, int) { return 0.0; });
    chart->ScrollTo(1000, true);
    chart->ZoomButton(TZoomButton::LeftExpand)->click();
    EXPECT_DOUBLE_EQ(chart->XScale(), 0.7);
    EXPECT_EQ(chart->ScrollPos(), 1429);
    chart->ZoomButton(TZoomButton::LeftContract)->click();
    EXPECT_NEAR(chart->XScale(), 0.98, 1e-12);
    EXPECT_EQ(chart->ScrollPos(), 1021);  // 1429 / 1.4
    const int32_t w = chart->PlotRect().Width();
    chart->ZoomButton(TZoomButton::RightExpand)->click();
    EXPECT_EQ(chart->ScrollPos(), static_cast<int32_t>(std::nearbyint((1021.0 + w) / 0.7)) - w);
    EXPECT_EQ(chart->ZoomButton(TZoomButton::RightContract)->toolTip(), "Contract horizontally");
}

TEST_F(ChartTest, DragOfFourPixelsClicksAndOfFiveScrollsWithoutClick)
{
    MakeChart(800, 300);
    Fill(1, 5000, 1, [](int, int) { return 0.0; });
    int clicks = 0;
    chart->OnClick = [&] { ++clicks; };

    Mouse(QEvent::MouseButtonPress, 300, 100);
    Mouse(QEvent::MouseMove, 304, 100);
    Mouse(QEvent::MouseButtonRelease, 304, 100);
    EXPECT_EQ(chart->ScrollPos(), 0);
    EXPECT_EQ(clicks, 1);

    Mouse(QEvent::MouseButtonPress, 300, 100);
    Mouse(QEvent::MouseMove, 295, 100);
    EXPECT_EQ(chart->ScrollPos(), 5);
    Mouse(QEvent::MouseMove, 290, 100);  // once dragging, the plot follows pixel for pixel
    EXPECT_EQ(chart->ScrollPos(), 10);
    Mouse(QEvent::MouseButtonRelease, 290, 100);
    EXPECT_EQ(clicks, 1);

    chart->SetScrollWithMouse(false);  // the drag still scrolls, but ends in a click
    Mouse(QEvent::MouseButtonPress, 300, 100);
    Mouse(QEvent::MouseMove, 310, 100);
    Mouse(QEvent::MouseButtonRelease, 310, 100);
    EXPECT_EQ(chart->ScrollPos(), 0);
    EXPECT_EQ(clicks, 2);

    Mouse(QEvent::MouseButtonPress, 0, 100);  // a press at X 0 never drags
    Mouse(QEvent::MouseMove, 50, 100);
    EXPECT_EQ(chart->ScrollPos(), 0);
}

TEST_F(ChartTest, ContextMenuEndsThePress)
{
    MakeChart(800, 300);
    Fill(1, 5000, 1, [](int, int) { return 0.0; });
    QMenu menu;
    menu.addAction("Item");
    chart->SetPopupMenu(&menu);
    Mouse(QEvent::MouseButtonPress, 300, 100, Qt::RightButton);
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(300, 100), chart->mapToGlobal(QPoint(300, 100)));
    QApplication::sendEvent(chart.get(), &open);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
    // Regression: the release went to the menu, and moving the mouse afterwards dragged the plot.
    Mouse(QEvent::MouseMove, 200, 100, Qt::NoButton);
    EXPECT_EQ(chart->ScrollPos(), 0);
}

TEST_F(ChartTest, ChannelsMoveAndGo)
{
    MakeChart(800, 148);
    Fill(3, 10, 1, [](int k, int) { return k; });
    TStripChannel* first = chart->Channels(0);
    TStripChannel* last = chart->Channels(2);
    chart->MoveChannel(0, 2);
    EXPECT_EQ(chart->Channels(2), first);
    EXPECT_EQ(chart->Channels(2)->Rect().Bottom, 128);
    chart->DeleteChannel(0);
    EXPECT_EQ(chart->ChannelCount(), 2);
    EXPECT_EQ(chart->Channels(1), first);
    EXPECT_EQ(chart->Channels(0), last);
    EXPECT_EQ(chart->Channels(0)->Rect(), (TRect{64, 28, 740, 78}));
    EXPECT_EQ(chart->findChild<QWidget*>("RightPanel")->findChildren<TSpeedButton*>().size(), 22u);
}

TEST_F(ChartTest, SetXDataResizesValuesAndForgetsCursors)
{
    MakeChart(800, 300);
    Fill(1, 10, 1, [](int, int i) { return i + 1; });
    chart->AddCursor();
    chart->Cursors(0).SetIndex(5);
    chart->SetXData({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(chart->Cursors(0).Index(), -1);
    ASSERT_EQ(chart->Channels(0)->Values().size(), 12u);
    EXPECT_EQ(chart->Channels(0)->Value(9), 10);
    EXPECT_EQ(chart->Channels(0)->Value(11), 0);
}

// Regression: repeated expansion went below the finest scale, which stands for 1 pixel per
// second, and left the view hours past the data with nothing drawn.
TEST_F(ChartTest, ExpansionStopsAtItsLimitOnTheData)
{
    MakeRide(1280, 720);
    FitToWidth();
    for (int click = 0; click < 30; ++click)
        chart->ZoomButton(TZoomButton::RightExpand)->click();
    EXPECT_NEAR(chart->XScale(), kFinestXScale, 1e-12);
    // The view stays by the end of the record, which the right edge showed, and the data fills
    // the plot.
    const int32_t lastX = chart->ColumnX()[chart->ColumnCount() - 1];
    const int32_t w = chart->PlotRect().Width();
    EXPECT_GE(chart->ScrollPos(), lastX - 3 * w);
    EXPECT_LE(chart->ScrollPos() + w, lastX);
    int traced = 0;
    const QImage image = PaintAll();
    for (int x = chart->PlotRect().Left + 1; x < chart->PlotRect().Right - 1; ++x)
        traced += image.pixel(x, chart->Channels(2)->Rect().Top
                                     + chart->Channels(2)->RowMap().Row(chart->Channels(2)->Value(44999)))
                  == qRgb(0, 0, 255);
    EXPECT_GT(traced, w / 2);
    SaveScreenshot("ride-1280x720-expanded-to-limit");

    // A further click changes nothing; contracting brings the scale back.
    const int32_t pos = chart->ScrollPos();
    chart->ZoomButton(TZoomButton::RightExpand)->click();
    EXPECT_EQ(chart->ScrollPos(), pos);
    chart->ZoomButton(TZoomButton::RightContract)->click();
    EXPECT_NEAR(chart->XScale(), kFinestXScale * 1.4, 1e-12);
    for (int d : {41, -41})
        EXPECT_EQ(ScrollRepaintDifferences(d), 0);

    // The cursor buttons stop at the same limit.
    chart->SetXScale(kFinestXScale * 1.2);
    chart->Cursors(1).SetX(89.99);
    chart->Cursors(1).EnsureVisible(0.5f, 0.5f);
    chart->Cursors(1).Button(TCursorButton::Expand)->click();
    EXPECT_NEAR(chart->XScale(), kFinestXScale, 1e-12);
}

// A rebuild that fails before the cache changed leaves each channel its own columns: a channel
// moved in the same bracket is not given the columns of the one that had its place.
TEST_F(ChartTest, AFailedRebuildLeavesEachChannelItsOwnColumns)
{
    MakeChart(800, 300);
    Fill(2, 100, 1, [](int k, int) { return k == 0 ? 10.0 : 90.0; });
    for (int k = 0; k < 2; ++k)
        chart->Channels(k)->Axis().SetRange(0, 100, 0);
    TStripChannel* const moved = chart->Channels(1);
    const TYPixPair want = moved->YPix()[0];
    ASSERT_NE(want.Top, chart->Channels(0)->YPix()[0].Top);
    chart->BeginUpdate();
    chart->MoveChannel(1, 0);
    chart->AddChannel();  // the rebuild's list of channels grows: its first allocation
    {
        const TAllocationFailure failure(0);
        EXPECT_THROW(chart->EndUpdate(), std::bad_alloc);
        EXPECT_TRUE(failure.Failed());
    }
    ASSERT_EQ(chart->Channels(0), moved);
    ASSERT_EQ(chart->ColumnCount(), 100);
    for (int32_t c = 0; c < chart->ColumnCount(); ++c) {
        EXPECT_EQ(moved->YPix()[c].Top, want.Top) << c;
        EXPECT_EQ(moved->YPix()[c].Bottom, want.Bottom) << c;
    }
    EXPECT_TRUE(chart->Channels(2)->YPix().empty());
}

// The address space the process has mapped, in bytes.
rlim_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Regression: a zoom whose cache rebuild ran out of memory left the cache counting columns in
// arrays it had emptied, and the next paint read from them. The failure still reaches the caller,
// but the next paint must not read the emptied arrays. In a child whose address space is capped
// 16 MiB above what it maps (a bound that holds under the address sanitizer's large reservations
// too), zooming in to a column per sample needs some 24 MiB more and fails; the chart then paints,
// and rebuilds once the memory is there.
TEST_F(ChartTest, PaintsAfterARebuildRanOutOfMemory)
{
    MakeChart(800, 300);
    constexpr int32_t kSamples = 1 << 20;
    TDoubleDynArray x(kSamples);
    for (int32_t i = 0; i < kSamples; ++i)
        x[i] = i * 0.002;
    chart->BeginUpdate();
    chart->SetXData(std::move(x));
    for (int k = 0; k < 4; ++k) {
        chart->AddChannel();
        TSingleDynArray values(kSamples);
        for (int32_t i = 0; i < kSamples; ++i)
            values[i] = static_cast<float>((i * (k + 3)) % 100);
        chart->Channels(k)->SetValues(std::move(values));
        chart->Channels(k)->Axis().SetRange(0, 100, 0);
    }
    chart->EndUpdate();
    ASSERT_LT(chart->ColumnCount(), 3000);  // a pixel per second

    // In the child: zoom in with the address space capped, paint, rebuild with it free, paint.
    auto zoomInCapped = [&] {
        rlimit normal{};
        getrlimit(RLIMIT_AS, &normal);
        const rlimit capped{AddressSpaceInUse() + (rlim_t{16} << 20), normal.rlim_max};
        setrlimit(RLIMIT_AS, &capped);
        bool failed = false;
        try {
            chart->SetXScale(0.001);  // two pixels per sample
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        setrlimit(RLIMIT_AS, &normal);
        PaintAll();
        chart->BeginUpdate();
        chart->EndUpdate();
        PaintAll();
        std::_Exit(failed && chart->ColumnCount() == kSamples ? 0 : 1);
    };
    EXPECT_EXIT(zoomInCapped(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zkt::test
