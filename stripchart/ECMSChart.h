#pragma once
// TECMStripChart: a scrolling multi-channel time chart. Channels are stacked over one shared
// time axis; each has a value axis and a column of axis buttons on the right tool panel; the top
// panel holds the horizontal zoom buttons and the cursors' buttons. Painting works from a
// per-pixel-column cache of row ranges, so its cost follows the visible columns, not the samples.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QPen>
#include <QToolButton>
#include <QWidget>

#include "SChartMath.h"
#include "SChartUtils.h"
#include "SysUtils.h"

class QMenu;
class QScrollBar;

namespace zkt {

class TECMStripChart;
class TStripChannel;

// A small button with a Tag and mouse handlers that see the modifiers and the position.
class TSpeedButton : public QToolButton {
public:
    using TMouseHandler = std::function<void(TSpeedButton& Sender, Qt::MouseButton Button,
                                             Qt::KeyboardModifiers Shift, QPoint Pos)>;
    TSpeedButton(QWidget* Parent, int Tag, const QString& Hint);

    int Tag;
    TMouseHandler OnMouseDown;
    TMouseHandler OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Glyph of a button, drawn in code after its name ("EXPANDRIGHT", "CURSOREXPAND", ...).
QIcon MakeGlyph(const std::string& Name);

// The vertical axis of one channel: value range, tick step and tick positions.
class TESCYAxis {
public:
    explicit TESCYAxis(TStripChannel& AChannel) : Channel(AChannel) {}

    // Sets range and step (AStep 0 chooses one). Non-finite values are refused.
    void SetRange(double AMin, double AMax, double AStep);
    // Anchor 0 keeps Min, 1 keeps Max, 2 the centre.
    void Zoom(int32_t Anchor, bool AutoStep, double Factor);
    void ComputeTicks();
    void SetCaption(std::string Text) { Caption = std::move(Text); }

    TStripChannel& Channel;
    double Min = -1.0;  // value at the bottom edge
    double Max = 1.0;   // value at the top edge; below Min for an inverted axis
    double Step = 0;    // tick distance with the sign of Max - Min; 0: no ticks yet
    int32_t FirstTick = 0;
    std::vector<int32_t> TickPix;  // per tick, pixels above the bottom edge
    int32_t LabelDecimals = 0;
    std::string Caption;  // kept for the viewer, not drawn
};

// One trace: a value per sample, its pen, its part of the plot, its axis and highlights.
class TStripChannel {
public:
    TStripChannel(TECMStripChart& AChart);
    ~TStripChannel();
    TStripChannel(const TStripChannel&) = delete;
    TStripChannel& operator=(const TStripChannel&) = delete;

    double Value(int32_t i) const { return FValues[i]; }
    // Stored as a single-precision float, inside the chart's update bracket.
    void SetValue(int32_t i, double v);
    const std::vector<float>& Values() const { return FValues; }
    void SetHighlights(TChannelHighlights List);
    const TChannelHighlights& Highlights() const { return FHighlights; }
    const std::string& Caption() const { return Axis.Caption; }
    void SetCaption(std::string Text) { Axis.SetCaption(std::move(Text)); }
    int32_t Height() const { return Rect.Height(); }
    int32_t Width() const { return Rect.Width(); }
    // Scales the axis to the values (all, or those in view) with a tenth of the span as margin.
    void AutoScale(bool InView, bool Inverted);
    void CreateAxisButtons(QWidget& Panel);
    void AxisButtonClick(TSpeedButton& Sender);
    void FreeAxisButtons();
    // Places the axis buttons beside the channel; PanelTop is the right panel's top row.
    void PlaceAxisButtons(int32_t PanelTop);
    TRowMap RowMap() const { return {Axis.Max, Scale, Height()}; }

    TECMStripChart& Chart;
    double Scale = 1.0;  // pixels per value unit, negative for an inverted axis
    TYPixArray YPix;
    QPen Pen;
    TRect Rect;
    TESCYAxis Axis;
    std::array<TSpeedButton*, 11> AxisButtons{};
    double DefaultMin = 0;
    double DefaultMax = 0;
    int32_t Decimals = 0;  // for the viewer's read-out and export
    std::vector<std::pair<int32_t, int32_t>> HighlightSpans;  // (StartX, EndX) column pixels

private:
    friend class TECMStripChart;
    std::vector<float> FValues;
    TChannelHighlights FHighlights;
};

// A vertical XOR line on one sample, with optional zoom buttons on the top panel.
class TStripCursor {
public:
    explicit TStripCursor(TECMStripChart& AChart) : Chart(AChart) {}
    TStripCursor(const TStripCursor&) = delete;
    TStripCursor& operator=(const TStripCursor&) = delete;

    // Cursor pixel from the plot's left edge; -1 without a valid Index.
    int32_t PixelPos() const;
    double X() const;
    // Draws the line (XOR) on a painter, inside the chart's CursorClip.
    void Draw(QPainter& Painter) const;
    void SetIndex(int32_t Value);
    void SetPixel(int32_t Pixel);
    void SetX(double Value);
    void EnsureVisible(float LeftFraction, float RightFraction);
    void ShowButtons(bool Visible);
    bool ButtonsVisible() const;
    void PlaceButtons();
    void ButtonClick(TSpeedButton& Sender);
    void ButtonMouseDown(TSpeedButton& Sender, Qt::KeyboardModifiers Shift);
    void ButtonMouseUp(TSpeedButton& Sender, QPoint Pos);
    // The line's column needs repainting (the widget cannot draw outside its paint).
    void Invalidate() const;

    TECMStripChart& Chart;
    int32_t Index = 0;  // -1 for none
    TSpeedButton* ExpandButton = nullptr;
    TSpeedButton* ContractButton = nullptr;
    double SavedXScale = 0;  // above 0 while a Ctrl press shows full expansion or contraction
    int32_t SavedScrollPos = 0;
    std::function<void(TStripCursor&)> OnChange;
};

class TECMStripChart : public QWidget {
public:
    explicit TECMStripChart(QWidget* Parent = nullptr);
    ~TECMStripChart() override;

    // Update brackets: the outermost EndUpdate rebuilds the cache once and repaints.
    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate();

    // Keeps the array; channels follow its length, cursors forget their samples.
    void SetXData(std::vector<double> X);
    const std::vector<double>& XData() const { return FXData; }
    double XValues(int32_t i) const { return FXData[i]; }
    int32_t XCount() const { return static_cast<int32_t>(FXData.size()); }

    void AddChannel();
    // Frees a channel; the channels below move up one place.
    void DeleteChannel(int32_t Index);
    TStripChannel* Channels(int32_t i) const;
    int32_t ChannelCount() const { return static_cast<int32_t>(FChannels.size()); }
    void MoveChannel(int32_t FromIndex, int32_t ToIndex);
    void AddCursor();
    TStripCursor& Cursors(int32_t i) const { return *FCursors[i]; }
    int32_t CursorCount() const { return static_cast<int32_t>(FCursors.size()); }

    double XScale() const { return 1 / PixelsPerUnit; }
    void SetXScale(double Value);
    void Zoom(int32_t Anchor, double Factor);
    void ScrollTo(int32_t Pos, bool UpdateThumb);
    int32_t PixelToIndex(int32_t Pixel) const;

    bool RightToolBar() const { return RightPanel != nullptr; }
    void SetRightToolBar(bool Value);
    bool TopToolBar() const { return TopPanel != nullptr; }
    void SetTopToolBar(bool Value);
    bool HorizontalScrollBar() const { return FHorizontalScrollBar; }
    void SetHorizontalScrollBar(bool Value);
    void SetPopupMenu(QMenu* Menu) { FPopupMenu = Menu; }

    // Paints the damaged rectangle Rp (client coordinates) onto a painter: the paint handler's
    // work, open to tests that paint into an image.
    void Paint(QPainter& Painter, const TRect& Rp);

    // Client area: the widget without the scroll bar.
    TRect ClientRect() const;

    std::function<void()> OnClick;
    std::function<void(Qt::KeyboardModifiers, int, int)> OnMouseMove;

    double PixelsPerUnit = 1.0;
    double GridStep = 100;
    int32_t TimeLabelLevel = 0;
    static constexpr int32_t LeftMargin = 64;
    static constexpr int32_t TimeStripHeight = 20;  // the time labels' strip under the plot
    int32_t ScrollPos = 0;  // column pixel at the plot's left edge; not clamped
    int32_t UpdateCount = 0;
    int32_t ScrollUnit = 1;
    bool ScrollWithMouse = true;
    TPixelCache Cache;
    QFont ScaleFont;
    QColor ScaleFontColor{Qt::white};
    QPen FramePen;
    QPen GridPen;
    QWidget* RightPanel = nullptr;
    QWidget* TopPanel = nullptr;
    std::array<TSpeedButton*, 4> ZoomButtons{};
    QScrollBar* ScrollBar = nullptr;
    TRect CursorClip;
    TRect PlotRect;
    bool Dragging = false;
    int32_t DragStartX = 0;
    int32_t DragStartScrollPos = 0;

    const std::vector<int32_t>& ColumnX() const { return Cache.ColumnX; }
    int32_t ColumnCount() const { return Cache.ColumnCount; }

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
    void RebuildPixelCache();
    void UpdateScrollBar();
    void ZoomButtonClick(TSpeedButton& Sender);
    void ScrollBarAction(int Action);
    void SetThumb();
    void Click();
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

    std::vector<double> FXData;
    std::vector<std::unique_ptr<TStripChannel>> FChannels;
    std::vector<std::unique_ptr<TStripCursor>> FCursors;
    bool FHorizontalScrollBar = true;
    QMenu* FPopupMenu = nullptr;
    bool FPressed = false;
    std::vector<QLine> FLines;  // painting's scratch for one channel's trace
};

}  // namespace zkt
