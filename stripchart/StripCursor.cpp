/*
 * Keeps a cursor as a sample index on the strip chart and maps it to a pixel column through the
 * chart's x values, scale and scroll position. It draws the line with XOR, and SetIndex repaints
 * the old and new columns. It can also make two zoom buttons on the chart's top panel that follow
 * the line. A Ctrl press on a button zooms at once and saves the scale and scroll in FSavedXScale
 * and FSavedScrollPos. The click that follows, or a release outside the button, restores them. A
 * plain click zooms the scale by kCursorZoom and scrolls so that the cursor keeps its pixel.
 */
#include "StripCursor.h"

#include <QPainter>

#include <algorithm>

#include "ECMSChart.h"
#include "SChartGlyphs.h"
#include "SpeedButton.h"
#include "SysUtils.h"

namespace zkt {

namespace {

// Factor per click: Expand divides XScale (x units per pixel) by it, and Contract multiplies by
// it.
constexpr double kCursorZoom = 1.3;

// In the order of TCursorButton.
struct TCursorButtonSpec {
    const char* Name;
    const char* Glyph;
    const char* Hint;
};
// Indexed by the tag, which equals the TCursorButton value. Each \r becomes a line break in the
// TSpeedButton tooltip.
constexpr TCursorButtonSpec kCursorButtons[2] = {
    {"ExpandButton", "CURSOREXPAND",
     "Expand horizontally around cursor\rPress and hold Ctrl for temporary full expansion"},
    {"ContractButton", "CURSORCONTRACT",
     "Contract horizontally around cursor\rPress and hold Ctrl for temporary full contraction"},
};

}  // namespace

int32_t TStripCursor::PixelPos() const
{
    if (FIndex < 0 || FIndex >= FChart.XCount())
        return -1;
    // With x(0)=0, x(i)=2.5 and 4 pixels per unit, the column is 10; at scroll 3 the cursor is at
    // pixel 7.
    const double column = RoundHalfEven((FChart.XValues(FIndex) - FChart.XValues(0)) * FChart.PixelsPerUnit());
    return ClampPixel(column - FChart.ScrollPos());
}

double TStripCursor::X() const { return FChart.XValues(FIndex); }

void TStripCursor::Draw(QPainter& Painter) const
{
    if (FIndex < 0 || FIndex >= FChart.XCount() || FChart.ChannelCount() == 0)
        return;
    const int32_t x = PixelPos() + FChart.PlotRect().Left;
    const TRect& clip = FChart.CursorClip();
    if (x < clip.Left || x >= clip.Right)
        return;
    Painter.save();
    // XOR makes a second drawing on the same pixels restore them. The line runs from the first
    // channel's top to the client's last row.
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.setPen(QPen(QColor(255, 255, 255), 0));
    Painter.drawLine(x, FChart.Channels(0)->Rect().Top, x, FChart.ClientRect().Bottom - 1);
    Painter.restore();
}

void TStripCursor::Invalidate() const
{
    if (FIndex < 0 || FIndex >= FChart.XCount() || FChart.ChannelCount() == 0)
        return;
    const int32_t x = PixelPos() + FChart.PlotRect().Left;
    // Only columns inside the plot are invalidated; Right is exclusive.
    if (x >= FChart.PlotRect().Left && x < FChart.PlotRect().Right)
        FChart.InvalidateColumn(x);
}

void TStripCursor::SetIndex(int32_t Value)
{
    // Read before the change, so the buttons move only when the pixel really changes.
    const int32_t p0 = PixelPos();
    // Setting the same index repaints nothing and does not fire OnChange.
    if (Value == FIndex)
        return;
    Invalidate();
    FIndex = Value;
    Invalidate();
    if (PixelPos() != p0 && ButtonsVisible())
        PlaceButtons();
    if (OnChange)
        OnChange(*this);
}

void TStripCursor::SetPixel(int32_t Pixel) { SetIndex(FChart.PixelToIndex(Pixel)); }

void TStripCursor::SetX(double Value) { SetIndex(IndexAtOrAfter(FChart.XData(), Value)); }

void TStripCursor::EnsureVisible(float LeftFraction, float RightFraction)
{
    // 64-bit, so that scroll plus pixel cannot overflow.
    const int64_t p = PixelPos();
    const int32_t w = FChart.PlotRect().Width();
    const int64_t scroll = FChart.ScrollPos();
    if (p < 0) {
        // With scroll 500, p -20, w 400 and LeftFraction 0.25, pos is 380; the cursor lands 100
        // pixels in from the left. The result never goes below 0.
        const int64_t pos = std::max<int64_t>(scroll + p - int64_t(RoundHalfEven(w * double(LeftFraction))), 0);
        FChart.ScrollTo(ClampPixel(double(pos)), true);
    } else if (p >= w && FChart.ColumnCount() > 0) {
        const int64_t lastX = FChart.ColumnX()[FChart.ColumnCount() - 1];
        // With p 450, w 400, scroll 500 and RightFraction 0.25, pos is 650 and the cursor sits at
        // 300. The cap lastX - w stops the scroll past the last column.
        const int64_t pos =
            std::min<int64_t>(scroll + (p - w) + int64_t(RoundHalfEven(w * double(RightFraction))), lastX - w);
        FChart.ScrollTo(ClampPixel(double(pos)), true);
    }
}

void TStripCursor::ShowButtons(bool Visible)
{
    // The buttons are made once, and only while a top panel exists; later calls only show or hide
    // them.
    if (Visible && !FExpandButton && FChart.FTopPanel) {
        TSpeedButton* buttons[2];
        for (int tag = 0; tag < 2; ++tag) {
            auto* b = new TSpeedButton(FChart.FTopPanel, tag, kCursorButtons[tag].Hint);
            b->setObjectName(kCursorButtons[tag].Name);
            b->setIcon(MakeGlyph(kCursorButtons[tag].Glyph));
            b->setIconSize(QSize(17, 12));
            // The two buttons are stacked at y 2 and 16 and are 24 by 15.
            b->setGeometry(0, tag * 14 + 2, 24, 15);
            b->SetOnMouseDown([this](TSpeedButton& s, Qt::MouseButton, Qt::KeyboardModifiers shift, QPoint) {
                ButtonMouseDown(s, shift);
            });
            b->SetOnMouseUp(
                [this](TSpeedButton& s, Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) { ButtonMouseUp(s, pos); });
            QObject::connect(b, &QToolButton::clicked, b, [this, b] { ButtonClick(*b); });
            buttons[tag] = b;
        }
        FExpandButton = buttons[0];
        FContractButton = buttons[1];
    }
    if (FExpandButton) {
        FExpandButton->setVisible(Visible);
        FContractButton->setVisible(Visible);
        PlaceButtons();
    }
}

void TStripCursor::ForgetButtons()
{
    FExpandButton = nullptr;
    FContractButton = nullptr;
}

TSpeedButton* TStripCursor::Button(TCursorButton Which) const
{
    return Which == TCursorButton::Expand ? FExpandButton : FContractButton;
}

bool TStripCursor::ButtonsVisible() const { return FExpandButton && !FExpandButton->isHidden(); }

void TStripCursor::PlaceButtons()
{
    if (!FExpandButton)
        return;
    // Parked out of sight, left of the panel, while there is no line in the plot.
    const TRect& plot = FChart.PlotRect();
    // Parked at -32; with the 24-pixel width, left is -44, wholly off the panel.
    int32_t x = FIndex >= 0 && FIndex < FChart.XCount() ? PixelPos() + plot.Left : -32;
    if (x < plot.Left || x >= plot.Right)
        x = -32;
    const int32_t left = x - FExpandButton->width() / 2;
    FExpandButton->move(left, FExpandButton->y());
    FContractButton->move(left, FContractButton->y());
}

void TStripCursor::ButtonClick(TSpeedButton& Sender)
{
    const TChartUpdate update(FChart);
    // A saved scale means a Ctrl press is in effect, so the click restores the view instead of
    // zooming.
    if (FSavedXScale > 0) {
        FChart.SetXScale(FSavedXScale);
        FChart.ScrollTo(FSavedScrollPos, false);
    } else {
        const int32_t p0 = PixelPos();
        const bool expand = static_cast<TCursorButton>(Sender.Tag()) == TCursorButton::Expand;
        // Expansion stops at the finest scale.
        FChart.SetXScale(expand ? std::max(FChart.XScale() / kCursorZoom, kFinestXScale)
                                : FChart.XScale() * kCursorZoom);
        // The cursor keeps its pixel.
        FChart.ScrollTo(ClampPixel(double(PixelPos()) - p0 + FChart.ScrollPos()), true);
    }
    // Cleared in both branches, so the next plain click zooms again.
    FSavedXScale = 0;
}

void TStripCursor::ButtonMouseDown(TSpeedButton& Sender, Qt::KeyboardModifiers Shift)
{
    const int32_t n = FChart.XCount();
    // Only a Ctrl press acts, and only when there are samples.
    if (!(Shift & Qt::ControlModifier) || n == 0)
        return;
    FSavedXScale = FChart.XScale();
    FSavedScrollPos = FChart.ScrollPos();
    const TChartUpdate update(FChart);
    const auto& x = FChart.XData();
    if (static_cast<TCursorButton>(Sender.Tag()) == TCursorButton::Expand) {
        // Three pixels per sample on average, the cursor keeping its pixel.
        const int32_t p0 = PixelPos();
        // Samples from 0 to 60 with n=1000 give 0.02 units per pixel, so 3000 pixels hold the 1000
        // samples.
        FChart.SetXScale(std::max((x[n - 1] - x[0]) / (3.0 * n), kFinestXScale));
        FChart.ScrollTo(ClampPixel(double(PixelPos()) - p0 + FChart.ScrollPos()), true);
    } else {
        // The whole record in the plot.
        FChart.SetXScale(x[n - 1] / FChart.PlotRect().Width());
        FChart.ScrollTo(0, false);
    }
}

void TStripCursor::ButtonMouseUp(TSpeedButton& Sender, QPoint Pos)
{
    // Released over the button, its own click follows and restores.
    if (FSavedXScale > 0 && !Sender.rect().contains(Pos))
        ButtonClick(Sender);
}

}  // namespace zkt
