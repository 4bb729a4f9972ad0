// Cursors of the strip chart: an XOR line on one sample and two zoom buttons that follow it.

#include <QPainter>

#include <algorithm>

#include "ECMSChart.h"

namespace zkt {

namespace {

constexpr double kCursorZoom = 1.3;

struct TCursorButtonSpec {
    const char* Name;
    const char* Glyph;
    const char* Hint;
};
constexpr TCursorButtonSpec kCursorButtons[2] = {
    {"ExpandButton", "CURSOREXPAND",
     "Expand horizontally around cursor\rPress and hold Ctrl for temporary full expansion"},
    {"ContractButton", "CURSORCONTRACT",
     "Contract horizontally around cursor\rPress and hold Ctrl for temporary full contraction"},
};

}  // namespace

int32_t TStripCursor::PixelPos() const
{
    if (Index < 0 || Index >= Chart.XCount())
        return -1;
    const double column = RoundHalfEven((Chart.XValues(Index) - Chart.XValues(0)) * Chart.PixelsPerUnit);
    return ClampPixel(column - Chart.ScrollPos);
}

double TStripCursor::X() const { return Chart.XValues(Index); }

void TStripCursor::Draw(QPainter& Painter) const
{
    if (Index < 0 || Index >= Chart.XCount() || Chart.ChannelCount() == 0)
        return;
    const int32_t x = PixelPos() + Chart.PlotRect.Left;
    const TRect& clip = Chart.CursorClip;
    if (x < clip.Left || x >= clip.Right)
        return;
    Painter.save();
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.setPen(QPen(QColor(255, 255, 255), 0));
    Painter.drawLine(x, Chart.Channels(0)->Rect.Top, x, Chart.ClientRect().Bottom - 1);
    Painter.restore();
}

void TStripCursor::Invalidate() const
{
    if (Index < 0 || Index >= Chart.XCount() || Chart.ChannelCount() == 0)
        return;
    const int32_t x = PixelPos() + Chart.PlotRect.Left;
    if (x >= Chart.PlotRect.Left && x < Chart.PlotRect.Right)
        Chart.InvalidateColumn(x);
}

void TStripCursor::SetIndex(int32_t Value)
{
    const int32_t p0 = PixelPos();
    if (Value == Index)
        return;
    Invalidate();
    Index = Value;
    Invalidate();
    if (PixelPos() != p0 && ButtonsVisible())
        PlaceButtons();
    if (OnChange)
        OnChange(*this);
}

void TStripCursor::SetPixel(int32_t Pixel) { SetIndex(Chart.PixelToIndex(Pixel)); }

void TStripCursor::SetX(double Value) { SetIndex(IndexAtOrAfter(Chart.XData(), Value)); }

void TStripCursor::EnsureVisible(float LeftFraction, float RightFraction)
{
    const int64_t p = PixelPos();
    const int32_t w = Chart.PlotRect.Width();
    const int64_t scroll = Chart.ScrollPos;
    if (p < 0) {
        const int64_t pos = std::max<int64_t>(scroll + p - int64_t(RoundHalfEven(w * double(LeftFraction))), 0);
        Chart.ScrollTo(ClampPixel(double(pos)), true);
    } else if (p >= w && Chart.ColumnCount() > 0) {
        const int64_t lastX = Chart.ColumnX()[Chart.ColumnCount() - 1];
        const int64_t pos = std::min<int64_t>(scroll + (p - w) + int64_t(RoundHalfEven(w * double(RightFraction))), lastX - w);
        Chart.ScrollTo(ClampPixel(double(pos)), true);
    }
}

void TStripCursor::ShowButtons(bool Visible)
{
    if (Visible && !ExpandButton && Chart.TopPanel) {
        TSpeedButton* buttons[2];
        for (int tag = 0; tag < 2; ++tag) {
            auto* b = new TSpeedButton(Chart.TopPanel, tag, kCursorButtons[tag].Hint);
            b->setObjectName(kCursorButtons[tag].Name);
            b->setIcon(MakeGlyph(kCursorButtons[tag].Glyph));
            b->setIconSize(QSize(17, 12));
            b->setGeometry(0, tag * 14 + 2, 24, 15);
            b->OnMouseDown = [this](TSpeedButton& s, Qt::MouseButton, Qt::KeyboardModifiers shift, QPoint) {
                ButtonMouseDown(s, shift);
            };
            b->OnMouseUp = [this](TSpeedButton& s, Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
                ButtonMouseUp(s, pos);
            };
            QObject::connect(b, &QToolButton::clicked, b, [this, b] { ButtonClick(*b); });
            buttons[tag] = b;
        }
        ExpandButton = buttons[0];
        ContractButton = buttons[1];
    }
    if (ExpandButton) {
        ExpandButton->setVisible(Visible);
        ContractButton->setVisible(Visible);
        PlaceButtons();
    }
}

bool TStripCursor::ButtonsVisible() const { return ExpandButton && !ExpandButton->isHidden(); }

void TStripCursor::PlaceButtons()
{
    if (!ExpandButton || Index < 0 || Index >= Chart.XCount())
        return;
    int32_t x = PixelPos() + Chart.PlotRect.Left;
    // Parked out of sight while the cursor is outside the plot.
    if (x < Chart.CursorClip.Left || x > Chart.CursorClip.Right)
        x = -32;
    const int32_t left = x - ExpandButton->width() / 2;
    ExpandButton->move(left, ExpandButton->y());
    ContractButton->move(left, ContractButton->y());
}

void TStripCursor::ButtonClick(TSpeedButton& Sender)
{
    Chart.BeginUpdate();
    if (SavedXScale > 0) {
        Chart.SetXScale(SavedXScale);
        Chart.ScrollTo(SavedScrollPos, false);
    } else {
        const int32_t p0 = PixelPos();
        Chart.SetXScale(Sender.Tag == 0 ? Chart.XScale() / kCursorZoom : Chart.XScale() * kCursorZoom);
        // The cursor keeps its pixel.
        Chart.ScrollTo(ClampPixel(double(PixelPos()) - p0 + Chart.ScrollPos), true);
    }
    SavedXScale = 0;
    Chart.EndUpdate();
}

void TStripCursor::ButtonMouseDown(TSpeedButton& Sender, Qt::KeyboardModifiers Shift)
{
    const int32_t n = Chart.XCount();
    if (!(Shift & Qt::ControlModifier) || n == 0)
        return;
    SavedXScale = Chart.XScale();
    SavedScrollPos = Chart.ScrollPos;
    Chart.BeginUpdate();
    const auto& x = Chart.XData();
    if (Sender.Tag == 0) {
        // Three pixels per sample on average, the cursor keeping its pixel.
        const int32_t p0 = PixelPos();
        Chart.SetXScale((x[n - 1] - x[0]) / (3.0 * n));
        Chart.ScrollTo(ClampPixel(double(PixelPos()) - p0 + Chart.ScrollPos), true);
    } else {
        // The whole record in the plot.
        Chart.SetXScale(x[n - 1] / Chart.PlotRect.Width());
        Chart.ScrollTo(0, false);
    }
    Chart.EndUpdate();
}

void TStripCursor::ButtonMouseUp(TSpeedButton& Sender, QPoint Pos)
{
    // Released over the button, its own click follows and restores.
    if (SavedXScale > 0 && !Sender.rect().contains(Pos))
        ButtonClick(Sender);
}

}  // namespace zkt
