#include <QScreen>

#include <algorithm>

#include "ChartFixture.h"

namespace zkt::test {
namespace {

// One channel 200 pixels high (rows 28..228, columns 64..740) over 0..100, at 100 pixels per
// second with a sample every 5 ms, so columns hold one to three samples. The trace is flat at 50
// (row 128) but for column 300, whose samples reach 90 and 10 (rows 48 and 208).
class ChartPaintTest : public ChartTest {
protected:
    void SetUp() override
    {
        MakeChart(800, 248);
        Fill(1, 2000, 0.005, [](int, int i) { return i == 600 ? 90.0 : i == 601 ? 10.0 : 50.0; });
        chart->SetXScale(0.01);
        chart->Channels(0)->Axis().SetRange(0, 100, 0);
    }

    static int CountColour(const QImage& Image, int X, int Top, int Bottom, QRgb Colour)
    {
        int n = 0;
        for (int y = Top; y < Bottom; ++y)
            n += Image.pixel(X, y) == Colour;
        return n;
    }
};

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGray = qRgb(0x80, 0x80, 0x80);

TEST_F(ChartPaintTest, FrameTraceBarAndGrid)
{
    const QImage image = PaintAll();
    EXPECT_EQ(image.pixel(64, 100), kWhite);   // left frame
    EXPECT_EQ(image.pixel(739, 100), kWhite);  // right frame: the last column inside
    EXPECT_EQ(image.pixel(300, 28), kWhite);   // top frame
    EXPECT_EQ(image.pixel(300, 60), kBlack);
    EXPECT_EQ(image.pixel(250, 128), kBlue);  // flat trace through the middle row
    EXPECT_EQ(image.pixel(250, 127), kBlack);
    // Column 300's bar covers its rows, both ends included.
    EXPECT_EQ(CountColour(image, 364, 29, 228, kBlue), 208 - 48 + 1);
    EXPECT_EQ(image.pixel(364, 48), kBlue);
    EXPECT_EQ(image.pixel(364, 208), kBlue);
    EXPECT_EQ(image.pixel(364, 209), kGray);  // below it a dot of the grid line at 3 s
    // Grid: every 100 pixels from the first sample, none on the left edge; ticks every 20.
    EXPECT_GT(CountColour(image, 164, 29, 228, kGray), 30);
    for (int y = 29; y < 228; ++y) {  // column 163 only crosses the horizontal grid lines
        if (image.pixel(163, y) == kGray) {
            EXPECT_EQ((228 - y) % 40, 0) << y;
        }
    }
    EXPECT_EQ(CountColour(image, 65, 29, 228, kGray), 4);  // only the four horizontal lines
    int rowGray = 0;
    for (int x = 65; x < 739; ++x)
        rowGray += image.pixel(x, 228 - 40) == kGray;
    EXPECT_GT(rowGray, 100);
    // The dotted pen: three pixels on, three off, from the plot's left edge along a row and from
    // the channel's bottom edge up a column.
    for (int x = 65; x < 739; ++x) {
        if ((x - 64) % 100 != 0 && x != 364) {
            ASSERT_EQ(image.pixel(x, 188), (x - 64) % 6 < 3 ? kGray : kBlack) << x;
        }
    }
    for (int y = 29; y < 228; ++y) {
        if (y != 128) {
            ASSERT_EQ(image.pixel(164, y), (228 - y) % 6 < 3 ? kGray : kBlack) << y;
        }
    }
    // The label of 80 stands left of the plot; the 100 on the top edge gets none.
    int labelPixels = 0;
    int topPixels = 0;
    for (int x = 30; x < 64; ++x) {
        for (int y = 61; y < 75; ++y)
            labelPixels += image.pixel(x, y) != kBlack;
        for (int y = 28; y < 36; ++y)
            topPixels += image.pixel(x, y) != kBlack;
    }
    EXPECT_GT(labelPixels, 5);
    EXPECT_EQ(topPixels, 0);
}

TEST_F(ChartPaintTest, TraceLeavesOutItsLastPoint)
{
    // The last column at client column 700: the line to it leaves out its end point.
    chart->ScrollTo(chart->ColumnX()[chart->ColumnCount() - 1] - 636, true);
    QImage image = PaintAll();
    EXPECT_EQ(image.pixel(699, 128), kBlue);
    EXPECT_EQ(image.pixel(700, 128), kBlack);
    // One sample: a line to where the pen is draws nothing.
    Fill(1, 1, 0.005, [](int, int) { return 50.0; });
    chart->ScrollTo(-100, true);
    image = PaintAll();
    EXPECT_EQ(image.pixel(163, 128), kBlack);
    EXPECT_EQ(image.pixel(164, 128), kBlack);
}

TEST_F(ChartPaintTest, FirstGridLineAndTimeLabelAfterAScroll)
{
    chart->SetXScale(0.1);  // 10 pixels per second: grid every 10 s
    ASSERT_EQ(chart->GridStep(), 10);
    chart->ScrollTo(250, true);
    const QImage image = PaintAll();
    // The first line visible is the one at 30 s, 50 pixels right of the plot's left edge.
    EXPECT_GT(CountColour(image, 64 + 50, 29, 228, kGray), 30);
    for (int x = 65; x < 64 + 50; ++x)  // left of it only the horizontal lines
        for (int y = 29; y < 228; ++y)
            ASSERT_TRUE(image.pixel(x, y) != kGray || (228 - y) % 40 == 0) << x << "," << y;
    // The labels start with the one at 20 s, centred 50 pixels left of the plot, in the margin.
    int labelPixels = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 232; y < 246; ++y)
            labelPixels += image.pixel(x, y) != kBlack;
    EXPECT_GT(labelPixels, 10);
}

TEST_F(ChartPaintTest, HighlightIsMergedOverTheTrace)
{
    // Samples 800..900 are columns 400..450: the span ends one column after the last sample's.
    chart->Channels(0)->SetHighlights({{800, 900, 0x0000FF, 0x000050}});
    EXPECT_EQ(chart->Channels(0)->HighlightSpans().front(), std::make_pair(400, 451));
    const QImage image = PaintAll();
    EXPECT_EQ(image.pixel(490, 60), qRgb(0x50, 0, 0));      // fill over black
    EXPECT_EQ(image.pixel(490, 128), qRgb(0x50, 0, 0xFF));  // fill over the blue trace
    EXPECT_EQ(image.pixel(514, 60), qRgb(0xFF, 0, 0));      // outline on the span's last column
    EXPECT_EQ(image.pixel(514, 128), qRgb(0xFF, 0, 0xFF));  // red over blue: magenta
    EXPECT_EQ(image.pixel(515, 60), kBlack);
    EXPECT_EQ(image.pixel(514, 28), kWhite);  // over the white frame

    // A span reaching past the image's left edge keeps the bottom corner of its last column,
    // here merged over a dot of the grid line at 3 s.
    chart->Channels(0)->SetHighlights({{0, 601, 0x0000FF, 0x000050}});
    chart->ScrollTo(100, true);
    EXPECT_EQ(PaintAll().pixel(264, 227), qRgb(0xFF, 0x80, 0x80));
}

// Zoomed out, many events fall on the same columns; spans drawn once or many times over look
// the same, whatever their order with other spans.
TEST_F(ChartPaintTest, RepeatedHighlightsLookLikeOne)
{
    const TChannelHighlight a{800, 900, 0x0000FF, 0x000050};
    const TChannelHighlight b{880, 950, 0x00FF00, 0x005000};  // overlaps a
    const TChannelHighlight c{880, 950, 0x0000FF, 0x000050};  // b's columns in a's colours
    chart->Channels(0)->SetHighlights({a, b, c});
    const QImage once = PaintAll();
    chart->Channels(0)->SetHighlights({a, a, a, b, b, c, c, c});
    EXPECT_TRUE(PaintAll() == once);
}

TEST_F(ChartPaintTest, CursorIsXoredOverEverything)
{
    chart->AddCursor();
    chart->Cursors(0).SetIndex(1250);  // column 625, client column 689
    const QImage image = PaintAll();
    EXPECT_EQ(image.pixel(689, 60), kWhite);                  // over the background
    EXPECT_EQ(image.pixel(689, 28), kBlack);                  // over the white frame
    EXPECT_EQ(image.pixel(689, 128), qRgb(255, 255, 0));      // over the blue trace
    EXPECT_EQ(image.pixel(689, 247), kWhite);                 // down to the client's bottom row
    EXPECT_EQ(image.pixel(689, 27), qRgb(0x12, 0x34, 0x56));  // not above the first channel

    // Regression: a repaint whose damaged area ends at the cursor's column toggled it off.
    QImage partial = image;
    PaintInto(partial, {600, 28, 689, 248});
    EXPECT_EQ(partial, image);
    PaintInto(partial, {690, 28, 720, 248});
    EXPECT_EQ(partial, image);
}

TEST_F(ChartPaintTest, WithoutChannelsOnlyBlack)
{
    chart->DeleteChannel(0);
    const QImage image = PaintAll();
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixel(x, y), kBlack) << x << "," << y;
}

// A channel added inside an open update bracket has no columns until the bracket's rebuild: a
// paint before then leaves it without a trace rather than reading columns nobody wrote.
TEST_F(ChartPaintTest, ChannelAddedInsideABracketIsDrawnAfterIt)
{
    chart->BeginUpdate();
    chart->AddChannel();
    chart->Channels(1)->Axis().SetRange(0, 100, 0);
    const QImage inside = PaintAll();
    chart->EndUpdate();
    const QImage after = PaintAll();
    const TRect added = chart->Channels(1)->Rect();
    const int x = (added.Left + added.Right) / 2;
    const int traceRow = added.Top + chart->Channels(1)->RowMap().Row(0);
    EXPECT_NE(inside.pixel(x, traceRow), kBlue);
    EXPECT_EQ(after.pixel(x, traceRow), kBlue);
}

// After a sideways scroll the window moves what is drawn and the chart paints only the uncovered
// strip: the result must equal a full paint at the new position.
TEST_F(ChartPaintTest, IncrementalPaintAfterScrollEqualsFullPaint)
{
    chart->Channels(0)->SetHighlights({{650, 690, 0x00E0E0, 0x004040}, {1380, 1500, 0x0000FF, 0x000050}});
    chart->AddCursor();
    chart->Cursors(0).SetIndex(1390);
    for (int d : {41, -41, 41 * 3})
        EXPECT_EQ(ScrollRepaintDifferences(d), 0);
}

// The same in the window itself: what it shows after a scroll equals a full paint, also when the
// cursor stood on a side column of the frame, which the scroll does not move.
TEST_F(ChartPaintTest, WindowAfterScrollEqualsFullPaint)
{
    chart->AddCursor();
    chart->Cursors(0).SetIndex(1200);  // column 600
    auto shown = [&] {
        QApplication::processEvents();
        return chart->screen()->grabWindow(chart->winId()).toImage();
    };
    const TRect plot = chart->PlotRect();
    for (int d : {41, -41}) {
        for (int column : {plot.Left, plot.Right - 1}) {
            chart->ScrollTo(600 - (column - plot.Left), true);
            chart->update();
            shown();
            chart->ScrollTo(chart->ScrollPos() + d, true);
            const QImage after = shown();
            ASSERT_FALSE(after.isNull());
            chart->update();
            EXPECT_TRUE(after == shown()) << "scrolled by " << d << " from the cursor on column " << column;
        }
    }
}

// The ride as a new user first sees it, fitted to the width, at the two common screen sizes.
TEST_F(ChartTest, RideAtScreenSizes)
{
    for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        MakeRide(size.width(), size.height());
        FitToWidth();
        SaveScreenshot(QString("ride-%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(ScrollRepaintDifferences(41), 0);
    }
}

// Regression: times before the record's start printed as -0m0-20s.
TEST_F(ChartTest, TimeLabelsBeforeTheStartReadAsNegativeSpans)
{
    MakeRide(1280, 720);
    FitToWidth();
    chart->ZoomButton(TZoomButton::RightContract)->click();  // at the start of the record
    ASSERT_LT(chart->ScrollPos(), 0);
    ASSERT_EQ(chart->GridStep(), 20);
    ASSERT_EQ(chart->TimeLabelLevel(), 0);
    const QImage image = PaintAll();
    EXPECT_TRUE(TimeLabelAt(image, "-0m20s", GridColumn(-1)));
    EXPECT_TRUE(TimeLabelAt(image, "0m00s", GridColumn(0)));
    EXPECT_TRUE(TimeLabelAt(image, "0m20s", GridColumn(1)));
    SaveScreenshot("ride-1280x720-contracted-at-start");
    for (int d : {-41, 41})
        EXPECT_EQ(ScrollRepaintDifferences(d), 0);

    // Dragged further right, at a tenth of a second per grid line.
    chart->SetXScale(0.001);
    chart->ScrollTo(-250, true);
    ASSERT_EQ(chart->TimeLabelLevel(), 1);
    const QImage fine = PaintAll();
    EXPECT_TRUE(TimeLabelAt(fine, "-0m00.1s", GridColumn(-1)));
    EXPECT_TRUE(TimeLabelAt(fine, "0m00.0s", GridColumn(0)));
}

// Regression: past full expansion the grid went to 0.02 s while the labels kept one decimal,
// so that they all read 0m20.0s.
TEST_F(ChartTest, TimeLabelsCarryTheDecimalsOfTheGridStep)
{
    MakeRide(1280, 720);
    chart->SetXScale(kRidePeriod / 3);  // full expansion: three pixels per sample
    for (int click = 0; click < 4; ++click)
        chart->ZoomButton(TZoomButton::LeftExpand)->click();
    ASSERT_DOUBLE_EQ(chart->GridStep(), 0.02);
    EXPECT_EQ(chart->TimeLabelLevel(), 2);
    const double p = chart->PixelsPerUnit();
    chart->ScrollTo(static_cast<int32_t>(std::nearbyint(19.99 * p)), true);
    QImage image = PaintAll();
    EXPECT_TRUE(TimeLabelAt(image, "0m20.00s", GridColumn(1000)));
    EXPECT_TRUE(TimeLabelAt(image, "0m20.02s", GridColumn(1001)));
    EXPECT_TRUE(TimeLabelAt(image, "0m20.04s", GridColumn(1002)));
    SaveScreenshot("ride-1280x720-past-full-expansion");
    for (int d : {41, -41})
        EXPECT_EQ(ScrollRepaintDifferences(d), 0);

    // Up to the minute each label keeps its own time.
    chart->ScrollTo(static_cast<int32_t>(std::nearbyint(59.93 * p)), true);
    chart->Cursors(1).SetX(10);  // its line at 60 s would cross the label
    image = PaintAll();
    EXPECT_TRUE(TimeLabelAt(image, "0m59.94s", GridColumn(2997)));
    EXPECT_TRUE(TimeLabelAt(image, "0m59.98s", GridColumn(2999)));
    EXPECT_TRUE(TimeLabelAt(image, "1m00.00s", GridColumn(3000)));
}

// A spike of one sample in a flat trace stays in the picture at every zoom step, in and out:
// the column that holds it reaches the spike's row, whatever else shares the column.
TEST_F(ChartTest, OneSampleSpikeIsDrawnAtEveryZoom)
{
    MakeChart(1280, 720);
    constexpr int kSamples = 45000;
    constexpr int kSpike = 31234;
    Fill(1, kSamples, kRidePeriod, [](int, int i) { return i == kSpike ? 10.0 : 1.0; });
    TStripChannel& channel = *chart->Channels(0);
    channel.Axis().SetRange(0, 12, 0);
    FitToWidth();
    const int16_t spikeRow = channel.RowMap().Row(10);
    const int16_t flatRow = channel.RowMap().Row(1);
    ASSERT_LT(spikeRow + 3, flatRow);

    auto spikeDrawn = [&] {
        const float k = static_cast<float>(chart->PixelsPerUnit());
        const int32_t x = ColumnOf(chart->XData()[kSpike], chart->XData()[0], k);
        const auto& columns = chart->ColumnX();
        const auto* at = std::lower_bound(columns.data(), columns.data() + chart->ColumnCount(), x);
        if (at == columns.data() + chart->ColumnCount() || *at != x)
            return ::testing::AssertionFailure() << "no column " << x;
        // Zoomed out, the spike shares its column with flat samples; zoomed in, it has its own.
        const TYPixPair pair = channel.YPix()[static_cast<size_t>(at - columns.data())];
        const bool shared = pair.Bottom == flatRow;
        if (pair.Top != spikeRow || (!shared && pair.Bottom != spikeRow))
            return ::testing::AssertionFailure() << "column " << x << " rows " << pair.Top << ".." << pair.Bottom;
        // On screen: the spike's column reaches the spike's row, with a bar from the flat row
        // when they share it.
        chart->ScrollTo(x - chart->PlotRect().Width() / 2, true);
        const QImage image = PaintAll();
        const int sx = chart->PlotRect().Left + x - chart->ScrollPos();
        for (int row : {spikeRow + 0, shared ? (spikeRow + flatRow) / 2 : spikeRow + 0})
            if (image.pixel(sx, channel.Rect().Top + row) != qRgb(0, 0, 255))
                return ::testing::AssertionFailure() << "scale " << chart->XScale() << ": no trace at row " << row;
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(spikeDrawn());
    int steps = 0;
    for (double before = 0; chart->XScale() != before && steps < 60; ++steps) {
        before = chart->XScale();
        chart->ZoomButton(TZoomButton::LeftExpand)->click();
        EXPECT_TRUE(spikeDrawn()) << "expanded " << steps + 1 << " times";
    }
    ASSERT_EQ(chart->XScale(), kFinestXScale);
    for (int step = 0; step < steps + 3; ++step) {
        chart->ZoomButton(TZoomButton::RightContract)->click();
        EXPECT_TRUE(spikeDrawn()) << "contracted " << step + 1 << " times";
    }
}

}  // namespace
}  // namespace zkt::test
