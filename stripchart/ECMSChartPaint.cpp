// Painting of the strip chart: only the damaged rectangle, from the column cache.

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ECMSChart.h"
#include "SysUtils.h"

namespace zkt {

namespace {

const QColor kBackground(0, 0, 0);

// The grid pen's dots repeat every six pixels.
constexpr int64_t kGridDotPeriod = 6;

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Colours are stored as 0x00BBGGRR.
QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A framed box that stays inside R (Right and Bottom lie outside): outline on its first and last
// column and row, filled within.
// The outline is filled too: a stroked rectangle that reaches past the device loses a corner.
void DrawRectangle(QPainter& Painter, const TRect& R, const QColor& Outline, const QColor& Fill)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    if (R.Width() > 2 && R.Height() > 2)
        Painter.fillRect(QRect(R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2), Fill);
    Painter.fillRect(QRect(R.Left, R.Top, R.Width(), 1), Outline);
    Painter.fillRect(QRect(R.Left, R.Bottom - 1, R.Width(), 1), Outline);
    Painter.fillRect(QRect(R.Left, R.Top, 1, R.Height()), Outline);
    Painter.fillRect(QRect(R.Right - 1, R.Top, 1, R.Height()), Outline);
}

}  // namespace

int32_t TECMStripChart::ScreenX(int64_t Column) const
{
    return ClampPixel(static_cast<double>(FPlotRect.Left + Column - FScrollPos));
}

void TECMStripChart::Paint(QPainter& Painter, const TRect& Rp)
{
    Painter.setRenderHint(QPainter::Antialiasing, false);
    if (FChannels.empty()) {
        Painter.fillRect(ToQRect(Rp), kBackground);
        return;
    }

    // The damaged range in column pixels.
    const int64_t xL = std::max(Rp.Left - FPlotRect.Left, 0) + int64_t{FScrollPos};
    const int64_t xR = std::min(Rp.Right, FPlotRect.Right) + int64_t{FScrollPos} - FPlotRect.Left;

    // The last column left of xL, or -1. Columns ascend with the samples, so a binary search
    // finds it whatever the distance from the column painted last time.
    const auto& columnX = FCache.ColumnX;
    const auto end = columnX.begin() + ColumnCount();
    const int32_t c = static_cast<int32_t>(std::lower_bound(columnX.begin(), end, xL) - columnX.begin()) - 1;

    Painter.setFont(FScaleFont);
    for (const auto& ch : FChannels) {
        if (FPlotRect.Left > Rp.Left)
            PaintValueScale(Painter, *ch);
        if (RectsIntersect(ch->Rect(), Rp))
            PaintPlot(Painter, *ch, Rp, c, xL, xR);
    }
    PaintTimeLabels(Painter, Rp);

    // Cursors last, in XOR, and only over what this paint has just drawn: a line outside the
    // damaged area stays as it is on screen.
    FCursorClip = IntersectRect(Rp, FPlotRect);
    if (!FCursorClip.IsEmpty())
        for (const auto& cursor : FCursors)
            cursor->Draw(Painter);
    FCursorClip = FPlotRect;
}

void TECMStripChart::DrawLabel(QPainter& Painter, int32_t X, int32_t Top, const QString& Text)
{
    Painter.setPen(FScaleFontColor);
    Painter.drawText(QPoint(X, Top + QFontMetrics(FScaleFont).ascent()), Text);
}

void TECMStripChart::PaintValueScale(QPainter& Painter, const TStripChannel& Ch)
{
    const TRect& r = Ch.Rect();
    Painter.fillRect(QRect(0, r.Top, FPlotRect.Left, r.Bottom + 10 - r.Top), kBackground);
    const TESCYAxis& axis = Ch.Axis();
    const QFontMetrics metrics(FScaleFont);
    for (size_t j = 0; j < axis.TickPix().size(); ++j) {
        const int32_t y = r.Bottom - axis.TickPix()[j];
        if (y > r.Bottom || y <= r.Top + 7)
            continue;
        const QString label = QString::fromStdString(
            AxisLabel((axis.FirstTick() + static_cast<int64_t>(j)) * axis.Step(), axis.LabelDecimals()));
        DrawLabel(Painter, FPlotRect.Left - 2 - metrics.horizontalAdvance(label), y - 7, label);
    }
}

void TECMStripChart::PaintPlot(QPainter& Painter, const TStripChannel& Ch, const TRect& Rp, int32_t C, int64_t XL,
                               int64_t XR)
{
    const TRect& r = Ch.Rect();
    DrawRectangle(Painter, r, FFramePen.color(), kBackground);

    // Grid, trace and highlights stay between the frame's side columns: off the value labels in
    // the margin, and off the columns that a sideways scroll does not move.
    Painter.save();
    Painter.setClipRect(ToQRect(IntersectRect({r.Left + 1, r.Top, r.Right - 1, r.Bottom}, Rp)), Qt::IntersectClip);

    // Horizontal grid inside the frame, its dots fixed to the data so that pixels moved by a
    // scroll match what a repaint draws: each line starts, left of the clip if need be, on a
    // column pixel that is a multiple of the dots' period, as it does on the plot's left edge
    // unscrolled.
    Painter.setPen(FGridPen);
    const int64_t phase = ((int64_t{FScrollPos} + 1) % kGridDotPeriod + kGridDotPeriod) % kGridDotPeriod;
    const int32_t gridLeft = FPlotRect.Left + 1 - static_cast<int32_t>(phase);
    for (int32_t tick : Ch.Axis().TickPix()) {
        const int32_t y = r.Bottom - tick;
        if (y > r.Top && y < r.Bottom)
            Painter.drawLine(gridLeft, y, FPlotRect.Right - 2, y);
    }
    // Vertical grid at multiples of FGridStep from the first sample; none on the left edge.
    const double pixelsPerGrid = FGridStep * FPixelsPerUnit;
    for (int64_t n = FirstGridLine(FScrollPos, FPixelsPerUnit, FGridStep);; ++n) {
        const double x = RoundHalfEven(n * pixelsPerGrid) - FScrollPos;
        if (FPlotRect.Left + x >= Rp.Right)
            break;
        if (x > 0 && FPlotRect.Left + x >= Rp.Left) {
            const int32_t sx = FPlotRect.Left + static_cast<int32_t>(x);
            Painter.drawLine(sx, r.Bottom, sx, r.Top + 1);
        }
    }

    PaintTrace(Painter, Ch, C, XR);
    PaintHighlights(Painter, Ch, XL, XR);
    Painter.restore();
}

void TECMStripChart::PaintTrace(QPainter& Painter, const TStripChannel& Ch, int32_t C, int64_t XR)
{
    const int32_t count = ColumnCount();
    const std::span<const TYPixPair> yPix = Ch.YPix();
    // A channel added since the last rebuild has no columns yet.
    if (C >= count || count == 0 || yPix.size() < static_cast<size_t>(count))
        return;
    const auto& columnX = FCache.ColumnX;
    const TRect& r = Ch.Rect();
    auto mid = [&](int32_t j) { return r.Top + (yPix[j].Bottom + yPix[j].Top) / 2; };

    // A polyline through the middle rows, with a bar over each column's range of rows, from one
    // column left of the damaged area to the first column right of it.
    FLines.clear();
    const int32_t from = std::max(C, 0);
    QPoint at(ScreenX(columnX[from]), mid(from));
    bool endsOnLine = false;  // the last line drawn is the polyline's, not a bar
    for (int32_t j = C + 1; j < count; ++j) {
        const int32_t sx = ScreenX(columnX[j]);
        const QPoint next(sx, mid(j));
        // A line to where the pen already is draws nothing.
        if (next != at) {
            FLines.emplace_back(at, next);
            endsOnLine = true;
        }
        at = next;
        if (columnX[j] > XR)
            break;
        const TYPixPair pix = yPix[j];
        if (pix.Bottom != pix.Top) {
            FLines.emplace_back(sx, r.Top + pix.Top, sx, r.Top + pix.Bottom);
            endsOnLine = false;
        }
    }
    Painter.setPen(Ch.FPen);
    if (!endsOnLine) {
        Painter.drawLines(FLines.data(), static_cast<int>(FLines.size()));
        return;
    }
    // Lines leave out their end point, which the next line starts on; the polyline's last one
    // has no next line, so its end point stays undrawn (a flat trace's last column among them).
    const QLine last = FLines.back();
    Painter.drawLines(FLines.data(), static_cast<int>(FLines.size()) - 1);
    Painter.save();
    Painter.setClipRegion(Painter.clipRegion() - QRegion(last.x2(), last.y2(), 1, 1));
    Painter.drawLine(last);
    Painter.restore();
}

void TECMStripChart::PaintHighlights(QPainter& Painter, const TStripChannel& Ch, int64_t XL, int64_t XR)
{
    const auto& spans = Ch.FHighlightSpans;
    const auto& highlights = Ch.FHighlights;
    const size_t count = std::min(spans.size(), highlights.size());
    size_t j = 0;
    while (j < count && spans[j].second < XL)
        ++j;
    if (j >= count)
        return;
    // Merge pen: each pixel becomes the OR of the colour and what is below (red over blue shows
    // magenta).
    Painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    // OR-ing a colour a second time changes nothing, so a span that covers the same columns in the
    // same colours as the one drawn before it is not drawn again: zoomed out, many short events
    // fall on the same columns.
    const std::pair<int32_t, int32_t>* last = nullptr;
    const TChannelHighlight* lastColours = nullptr;
    for (bool first = true; j < count && (first || spans[j].first <= XR); ++j, first = false) {
        const TChannelHighlight& h = highlights[j];
        if (last && *last == spans[j] && lastColours->PenColor == h.PenColor && lastColours->BrushColor == h.BrushColor)
            continue;
        last = &spans[j];
        lastColours = &h;
        const TRect box{ScreenX(spans[j].first), Ch.Rect().Top, ScreenX(spans[j].second), Ch.Rect().Bottom};
        DrawRectangle(Painter, box, FromBgr(h.PenColor), FromBgr(h.BrushColor));
    }
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TECMStripChart::PaintTimeLabels(QPainter& Painter, const TRect& Rp)
{
    const TRect strip{0, FPlotRect.Bottom, FPlotRect.Right, FPlotRect.Bottom + TimeStripHeight};
    if (!RectsIntersect(strip, Rp))
        return;
    Painter.fillRect(ToQRect(strip), kBackground);
    const QFontMetrics metrics(FScaleFont);
    // Labels up to 50 pixels outside the damaged area are drawn again to complete those its
    // edges cut.
    const double pixelsPerGrid = FGridStep * FPixelsPerUnit;
    for (int64_t n = FirstGridLine(FScrollPos, FPixelsPerUnit, FGridStep);; ++n) {
        const double x = RoundHalfEven(n * pixelsPerGrid) - FScrollPos;
        if (FPlotRect.Left + x >= Rp.Right + 50)
            break;
        if (FPlotRect.Left + x < Rp.Left - 50)
            continue;
        // n times a step such as 0.1 is not exact: the label shows the multiple it stands for.
        double t = n * FGridStep;
        if (FTimeLabelLevel > 0) {
            const double unit = std::pow(10.0, FTimeLabelLevel);
            t = RoundHalfEven(t * unit) / unit;
        }
        const QString label = QString::fromStdString(FormatTimeSpan(FTimeLabelLevel, t));
        DrawLabel(Painter, FPlotRect.Left + static_cast<int32_t>(x) - metrics.horizontalAdvance(label) / 2,
                  FPlotRect.Bottom + 4, label);
    }
}

}  // namespace zkt
