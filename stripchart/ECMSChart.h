#pragma once
// TECMStripChart: a scrolling multi-channel time chart. Channels are stacked over one shared
// time axis; each has a value axis and a column of axis buttons on the right tool panel; the top
// panel holds the horizontal zoom buttons and the cursors' buttons. Painting works from a
// per-pixel-column cache of row ranges, so its cost follows the visible columns, not the samples.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QFont>
#include <QPen>
#include <QWidget>

#include "PixelCache.h"
#include "SChartMath.h"
#include "SChartUtils.h"
#include "SpeedButton.h"
#include "StripChannel.h"
#include "StripCursor.h"
#include "UpdateBracket.h"

class QMenu;
class QScrollBar;

namespace zkt {

// The horizontal zoom buttons: two at the plot's left edge, two at its right edge, each pair
// keeping its edge in place.
enum class TZoomButton { LeftExpand, LeftContract, RightExpand, RightContract };

class TECMStripChart : public QWidget {
public:
    explicit TECMStripChart(QWidget* Parent = nullptr);
    ~TECMStripChart() override;

    // Update brackets: the outermost EndUpdate rebuilds the cache once and repaints; an
    // unmatched EndUpdate leaves the depth at 0. TChartUpdate closes a bracket on every path.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    // Keeps the array; channels follow its length, cursors forget their samples.
    void SetXData(TDoubleDynArray X);
    // A whole record at once: keeps the times and one array of values per channel (in channel
    // order, each as long as X), so nothing is sized twice; cursors forget their samples.
    void SetData(TDoubleDynArray X, std::vector<TSingleDynArray> Values);
    // Hands the times and every channel's values over, so that the next record can be computed
    // in their memory; the chart holds no samples afterwards. Inside an update bracket.
    void TakeData(TDoubleDynArray& X, std::vector<TSingleDynArray>& Values);
    const TDoubleDynArray& XData() const { return FXData; }
    double XValues(int32_t i) const { return FXData[i]; }
    int32_t XCount() const { return static_cast<int32_t>(FXData.size()); }

    void AddChannel();
    // Frees a channel; the channels below move up one place.
    void DeleteChannel(int32_t Index);
    // Channel i, or none for an index outside the channels.
    TStripChannel* Channels(int32_t i) const;
    int32_t ChannelCount() const { return static_cast<int32_t>(FChannels.size()); }
    void MoveChannel(int32_t FromIndex, int32_t ToIndex);
    void AddCursor();
    TStripCursor& Cursors(int32_t i) const { return *FCursors[i]; }
    int32_t CursorCount() const { return static_cast<int32_t>(FCursors.size()); }

    // Seconds per pixel; below 0.00001 sets 1 pixel per second.
    double XScale() const { return 1 / FPixelsPerUnit; }
    void SetXScale(double Value);
    // Multiplies XScale by Factor keeping the data at the anchor on screen; expansion stops at
    // kFinestXScale.
    void Zoom(TZoomAnchor Anchor, double Factor);
    // Scrolls so that column pixel Pos is at the plot's left edge; not clamped.
    void ScrollTo(int32_t Pos, bool UpdateThumb);
    // Index of the first sample at or right of plot pixel Pixel (0 at PlotRect().Left).
    int32_t PixelToIndex(int32_t Pixel) const;

    double PixelsPerUnit() const { return FPixelsPerUnit; }
    // X distance of the vertical grid lines and time labels, and the labels' FormatTimeSpan level.
    double GridStep() const { return FGridStep; }
    int32_t TimeLabelLevel() const { return FTimeLabelLevel; }
    // Column pixel at the plot's left edge; may be negative or lie past the data.
    int32_t ScrollPos() const { return FScrollPos; }
    // Pixels per scroll-bar unit.
    int32_t ScrollUnit() const { return FScrollUnit; }
    // The plot area in client coordinates.
    const TRect& PlotRect() const { return FPlotRect; }
    // Client area: the widget without the scroll bar.
    TRect ClientRect() const;
    const TIntegerDynArray& ColumnX() const { return FCache.ColumnX; }
    int32_t ColumnCount() const { return FCache.ColumnCount; }
    const QFont& ScaleFont() const { return FScaleFont; }

    bool RightToolBar() const { return FRightPanel != nullptr; }
    void SetRightToolBar(bool Value);
    bool TopToolBar() const { return FTopPanel != nullptr; }
    void SetTopToolBar(bool Value);
    bool HorizontalScrollBar() const { return FHorizontalScrollBar; }
    void SetHorizontalScrollBar(bool Value);
    // With it on, a press that turns into a drag-scroll ends without a click.
    bool ScrollWithMouse() const { return FScrollWithMouse; }
    void SetScrollWithMouse(bool Value) { FScrollWithMouse = Value; }
    void SetPopupMenu(QMenu* Menu) { FPopupMenu = Menu; }
    // The zoom button on the top panel, or none while the panel is off.
    TSpeedButton* ZoomButton(TZoomButton Which) const { return FZoomButtons[static_cast<int>(Which)]; }

    // Paints the damaged rectangle Rp (client coordinates) onto a painter: the paint handler's
    // work, open to tests and benchmarks that paint into an image.
    void Paint(QPainter& Painter, const TRect& Rp);

    std::function<void()> OnClick;
    std::function<void(Qt::KeyboardModifiers, int, int)> OnMouseMove;

    static constexpr int32_t LeftMargin = 64;       // the value scales' strip left of the plot
    static constexpr int32_t TimeStripHeight = 20;  // the time labels' strip under the plot

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class TStripChannel;
    friend class TStripCursor;

    void Layout();
    // What every new set of X values brings: the scroll position back to 0, cursors without
    // samples, a scale that keeps the record within the cache's pixel range.
    void XDataChanged();
    void RebuildPixelCache();
    void UpdateScrollBar();
    void ZoomButtonClick(TSpeedButton& Sender);
    // Every cursor's buttons follow its line: after each change of scale, layout or position.
    void PlaceCursorButtons();
    void ScrollBarAction(int Action);
    void SetThumb();
    void Click();
    // The horizontal extent in which cursors may be drawn.
    const TRect& CursorClip() const { return FCursorClip; }
    // Has one client column repainted over the client's height (where a cursor line lies).
    void InvalidateColumn(int32_t ClientX);
    void PaintValueScale(QPainter& Painter, const TStripChannel& Ch);
    void PaintPlot(QPainter& Painter, const TStripChannel& Ch, const TRect& Rp, int32_t C, int64_t XL, int64_t XR);
    void PaintTrace(QPainter& Painter, const TStripChannel& Ch, int32_t C, int64_t XR);
    void PaintHighlights(QPainter& Painter, const TStripChannel& Ch, int64_t XL, int64_t XR);
    void PaintTimeLabels(QPainter& Painter, const TRect& Rp);
    void DrawLabel(QPainter& Painter, int32_t X, int32_t Top, const QString& Text);
    // Plot pixel of column pixel Column at the current scroll position, held within 32 bits.
    int32_t ScreenX(int64_t Column) const;

    TDoubleDynArray FXData;
    std::vector<std::unique_ptr<TStripChannel>> FChannels;
    std::vector<std::unique_ptr<TStripCursor>> FCursors;
    double FPixelsPerUnit = 1.0;
    double FGridStep = 100;
    int32_t FTimeLabelLevel = 0;
    int32_t FScrollPos = 0;
    int32_t FUpdateCount = 0;
    int32_t FScrollUnit = 1;
    bool FScrollWithMouse = true;
    bool FHorizontalScrollBar = true;
    bool FXAscending = true;  // no X lies below the one before
    TPixelCache FCache;
    std::vector<TCacheChannel> FCacheChannels;  // the rebuild's view of the channels, kept for the next
    QFont FScaleFont;
    QColor FScaleFontColor{Qt::white};
    QPen FFramePen;
    QPen FGridPen;
    QWidget* FRightPanel = nullptr;
    QWidget* FTopPanel = nullptr;
    std::array<TSpeedButton*, 4> FZoomButtons{};
    QScrollBar* FScrollBar = nullptr;
    TRect FCursorClip;
    TRect FPlotRect;
    QMenu* FPopupMenu = nullptr;
    // Mouse drag-scroll: the press has turned into a drag; mouse X at the press (0 while no
    // button is held) and the scroll position then.
    bool FDragging = false;
    int32_t FDragStartX = 0;
    int32_t FDragStartScrollPos = 0;
    bool FPressed = false;
    std::vector<QLine> FLines;  // painting's scratch for one channel's trace
};

using TChartUpdate = TUpdateBracket<TECMStripChart>;

}  // namespace zkt
