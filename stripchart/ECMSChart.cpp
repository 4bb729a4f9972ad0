/*
 * Implements the strip chart widget. It holds the X samples and each channel's values, lays out
 * the plot, the two tool panels and the scroll bar, and turns scroll-bar actions, zoom buttons and
 * mouse drags into a scroll position in column pixels. Changes made inside a TChartUpdate bracket
 * are gathered: Layout skips the cache rebuild while a bracket is open, and the outermost
 * EndUpdate rebuilds the pixel cache, sizes the scroll bar, places the cursor buttons and
 * repaints. ScrollTo shifts the pixels already painted and has only the uncovered strip and the
 * fixed columns repainted.
 */
#include "ECMSChart.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

#include "SChartGlyphs.h"

namespace zkt {

namespace {

// The right panel's width and the top panel's height, in pixels. Layout takes both out of the plot
// area.
constexpr int32_t kRightPanelWidth = 60;
constexpr int32_t kTopPanelHeight = 28;

// Tool panels are blue.
QWidget* MakePanel(QWidget* Parent, const char* Name)
{
    // The panel is a Qt child of Parent. SetRightToolBar and SetTopToolBar delete it themselves
    // when it is turned off.
    auto* panel = new QWidget(Parent);
    panel->setObjectName(Name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    panel->setPalette(pal);
    panel->show();
    return panel;
}

// The zoom buttons' factors are not reciprocal: expanding and then contracting leaves the scale
// at 0.98 times where it was.
constexpr double kExpand = 0.7;
constexpr double kContract = 1.4;

// In the order of TZoomButton.
struct TZoomButtonSpec {
    const char* Glyph;
    const char* Hint;
};
// The index is the button's tag, which ZoomButtonClick casts back to TZoomButton. Layout puts tags
// 0 and 1 at the plot's left edge and tags 2 and 3 at its right edge, the first of each pair on
// top.
constexpr TZoomButtonSpec kZoomButtons[4] = {
    {"EXPANDRIGHT", "Expand horizontally"},
    {"CONTRACTLEFT", "Contract horizontally"},
    {"EXPANDLEFT", "Expand horizontally"},
    {"CONTRACTRIGHT", "Contract horizontally"},
};

}  // namespace

TECMStripChart::TECMStripChart(QWidget* Parent) : QWidget(Parent)
{
    // Every pixel is painted by the chart: no erasing, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);

    // The grid step and label level depend only on the scale. They are set here from the starting
    // FPixelsPerUnit and again by SetXScale.
    const TTimeGrid grid = TimeGridFor(FPixelsPerUnit);
    FGridStep = grid.GridStep;
    FTimeLabelLevel = grid.TimeLabelLevel;
    FScaleFont = QFont("DejaVu Sans");
    FScaleFont.setPixelSize(13);
    FFramePen = QPen(QColor(255, 255, 255), 0);
    // A dotted one-pixel pen: three pixels on, three off, from each line's start.
    FGridPen = QPen(QColor(0x80, 0x80, 0x80), 0);
    FGridPen.setDashPattern({3, 3});

    // The bar is a child of the chart. SetHorizontalScrollBar only hides it. Its actions reach the
    // chart through ScrollBarAction, which computes the chart's own target.
    FScrollBar = new QScrollBar(Qt::Horizontal, this);
    FScrollBar->setObjectName("HorizontalScrollBar");
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(FScrollBar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(action); });

    // Both panels start out null, so these calls pass the unchanged-value check and create them.
    SetRightToolBar(true);
    SetTopToolBar(true);
}

TECMStripChart::~TECMStripChart()
{
    // Channels free their axis buttons while the panels still exist.
    FCursors.clear();
    FChannels.clear();
}

TRect TECMStripChart::ClientRect() const
{
    // The height comes from the bar's size hint, not its geometry, so the client rectangle is
    // right even before Layout has placed the bar.
    const int32_t sb = FHorizontalScrollBar ? FScrollBar->sizeHint().height() : 0;
    return {0, 0, width(), std::max(0, height() - sb)};
}

void TECMStripChart::EndUpdate()
{
    FUpdateCount = std::max(FUpdateCount - 1, 0);
    if (FUpdateCount > 0)
        return;
    // UpdateScrollBar reads its range from the rebuilt cache's last column, so it must come after
    // RebuildPixelCache.
    RebuildPixelCache();
    UpdateScrollBar();
    PlaceCursorButtons();
    update();
}

void TECMStripChart::SetXData(TDoubleDynArray X)
{
    // The bracket defers the rebuild to its end, after XDataChanged may have changed the scale.
    const TChartUpdate update(*this);
    FXData = std::move(X);
    for (auto& ch : FChannels)
        ch->FValues.resize(FXData.size(), 0.0f);
    XDataChanged();
}

void TECMStripChart::SetData(TDoubleDynArray X, std::vector<TSingleDynArray> Values)
{
    const TChartUpdate update(*this);
    FXData = std::move(X);
    for (size_t c = 0; c < FChannels.size(); ++c) {
        TSingleDynArray& values = FChannels[c]->FValues;
        if (c < Values.size())
            values = std::move(Values[c]);
        values.resize(FXData.size(), 0.0f);  // nothing to do when the caller sized it
    }
    XDataChanged();
}

void TECMStripChart::TakeData(TDoubleDynArray& X, std::vector<TSingleDynArray>& Values)
{
    // The clear calls leave the chart's arrays empty whatever state the move left them in, so
    // XDataChanged and the closing rebuild see no samples.
    X = std::move(FXData);
    FXData.clear();
    Values.resize(FChannels.size());
    for (size_t c = 0; c < FChannels.size(); ++c) {
        Values[c] = std::move(FChannels[c]->FValues);
        FChannels[c]->FValues.clear();
    }
    XDataChanged();
}

void TECMStripChart::XDataChanged()
{
    FScrollPos = 0;
    FXAscending = IsAscending(FXData);
    for (auto& cursor : FCursors)
        cursor->FIndex = -1;
    // A longer record may need a smaller scale to stay within the cache's pixel range.
    if (!FXData.empty()) {
        // SetXScale takes seconds per pixel, hence the 1 / p.
        const double p = LimitedPixelsPerUnit(FPixelsPerUnit, FXData.back() - FXData.front());
        if (p != FPixelsPerUnit)
            SetXScale(1 / p);
    }
}

void TECMStripChart::AddChannel()
{
    const TChartUpdate update(*this);
    // A channel gets axis buttons only while the right panel exists. SetRightToolBar creates them
    // for every channel when the panel appears later.
    auto ch = std::make_unique<TStripChannel>(*this);
    if (FRightPanel)
        ch->CreateAxisButtons(*FRightPanel);
    ch->FValues.assign(FXData.size(), 0.0f);
    FChannels.push_back(std::move(ch));
    Layout();
}

void TECMStripChart::DeleteChannel(int32_t Index)
{
    const TChartUpdate update(*this);
    // Index must name a channel: unlike Channels(), this path does not check it. gone is declared
    // after the bracket, so the channel is destroyed on return, before the bracket's EndUpdate
    // runs.
    std::unique_ptr<TStripChannel> gone = std::move(FChannels[Index]);
    FChannels.erase(FChannels.begin() + Index);
    Layout();
}

TStripChannel* TECMStripChart::Channels(int32_t i) const
{
    return i >= 0 && i < ChannelCount() ? FChannels[i].get() : nullptr;
}

void TECMStripChart::MoveChannel(int32_t FromIndex, int32_t ToIndex)
{
    // Both indices must be in range, and ToIndex counts in the list after the removal. Moving 0 to
    // 2 among A, B, C gives B, C, A. With no bracket here, Layout rebuilds the cache itself when
    // no outer bracket is open.
    auto ch = std::move(FChannels[FromIndex]);
    FChannels.erase(FChannels.begin() + FromIndex);
    FChannels.insert(FChannels.begin() + ToIndex, std::move(ch));
    Layout();
    update();
}

void TECMStripChart::AddCursor()
{
    FCursors.push_back(std::make_unique<TStripCursor>(*this));
    FCursors.back()->Invalidate();
}

void TECMStripChart::SetXScale(double Value)
{
    // The span is 0 with no data. A scale that PixelsPerUnitFor refuses, or one equal to the
    // current scale, returns before any bracket opens, so nothing is rebuilt.
    const double span = FXData.empty() ? 0.0 : FXData.back() - FXData.front();
    const auto p = PixelsPerUnitFor(Value, span);
    if (!p || *p == FPixelsPerUnit)
        return;
    const TChartUpdate update(*this);
    FPixelsPerUnit = *p;
    const TTimeGrid grid = TimeGridFor(FPixelsPerUnit);
    FGridStep = grid.GridStep;
    FTimeLabelLevel = grid.TimeLabelLevel;
}

void TECMStripChart::Zoom(TZoomAnchor Anchor, double Factor)
{
    const TChartUpdate update(*this);
    const int32_t p = FScrollPos;
    // Expansion stops at the finest scale, and the scroll position follows the factor the scale
    // could take, so the view stays on the data at the anchor.
    const double requested = XScale() * Factor;
    const double wanted = std::max(requested, kFinestXScale);
    const double before = FPixelsPerUnit;
    SetXScale(wanted);
    // taken is Factor when the wanted scale was applied exactly. Otherwise it is the real ratio
    // before / after, and 1 when the scale did not change. At 1 pixel per unit with Factor 0.7,
    // the scale becomes 1/0.7 pixels per unit and taken is 0.7.
    const double taken = wanted == requested && FPixelsPerUnit == 1 / wanted ? Factor : before / FPixelsPerUnit;
    // ZoomScrollPos turns the old position, the plot width, the anchor and the factor taken into
    // the new left-edge column.
    ScrollTo(ZoomScrollPos(p, FPlotRect.Width(), Anchor, taken), true);
}

void TECMStripChart::ScrollTo(int32_t Pos, bool UpdateThumb)
{
    // With no channels nothing is painted, and the position is left as it was.
    if (Pos == FScrollPos || FChannels.empty())
        return;
    // The difference is taken in 64 bits because two int32 positions can differ by more than int32
    // holds.
    const int64_t d = int64_t{FScrollPos} - Pos;
    FScrollPos = Pos;
    if (FUpdateCount == 0) {
        // Move the plot and its time labels; only the uncovered strip is painted again.
        const QRect moved(QPoint(FPlotRect.Left + 1, FPlotRect.Top),
                          QPoint(FPlotRect.Right - 2, FPlotRect.Bottom + TimeStripHeight - 1));
        // Scrolling 5 columns right (Pos = old + 5) gives d = -5 and shifts the pixels 5 to the
        // left. A shift as wide as the area or wider keeps no pixels, so the area is repainted
        // instead.
        if (std::llabs(d) < moved.width())
            scroll(static_cast<int>(d), 0, moved);
        else
            update(moved);
        // The margin and the frame's side columns do not move, yet time labels reach into them
        // and a cursor line on a side column has moved on: they are painted afresh.
        update(QRect(0, FPlotRect.Bottom, FPlotRect.Left + 1, TimeStripHeight));
        update(QRect(FPlotRect.Left, FPlotRect.Top, 1, FPlotRect.Height() + TimeStripHeight));
        update(QRect(FPlotRect.Right - 1, FPlotRect.Top, 1, FPlotRect.Height() + TimeStripHeight));
    }
    if (UpdateThumb && FHorizontalScrollBar)
        SetThumb();
    PlaceCursorButtons();
}

void TECMStripChart::PlaceCursorButtons()
{
    for (auto& cursor : FCursors)
        cursor->PlaceButtons();
}

int32_t TECMStripChart::PixelToIndex(int32_t Pixel) const
{
    return PixelToIndexIn(FXData, FPixelsPerUnit, FScrollPos, Pixel);
}

void TECMStripChart::Layout()
{
    const TRect client = ClientRect();
    const int32_t h = client.Height();
    int32_t w = client.Width();
    const int32_t top = FTopPanel ? kTopPanelHeight : 0;
    if (FRightPanel)
        w -= kRightPanelWidth;
    w -= LeftMargin;
    // With both panels on an 800x400 client rectangle, w = 800 - 60 - 64 = 676 and the plot runs
    // from 64,28 to 740,380.
    FPlotRect = {LeftMargin, top, LeftMargin + w, h - TimeStripHeight};

    if (FTopPanel)
        FTopPanel->setGeometry(0, 0, client.Width(), kTopPanelHeight);
    if (FRightPanel)
        FRightPanel->setGeometry(client.Width() - kRightPanelWidth, top, kRightPanelWidth, std::max(h - top, 0));
    if (FHorizontalScrollBar)
        FScrollBar->setGeometry(0, client.Bottom, width(), height() - client.Bottom);

    if (FTopPanel) {
        const QPoint at[4] = {
            {FPlotRect.Left, 2}, {FPlotRect.Left, 16}, {FPlotRect.Right - 17, 2}, {FPlotRect.Right - 17, 16}};
        for (int tag = 0; tag < 4; ++tag)
            FZoomButtons[tag]->setGeometry(at[tag].x(), at[tag].y(), 17, 15);
    }

    const int32_t n = ChannelCount();
    for (int32_t k = 0; k < n; ++k) {
        TStripChannel& ch = *FChannels[k];
        // Each bottom is a rounded-down share of the plot height, and each top is the previous
        // bottom. The bands therefore touch without gaps, and the last ends at the plot's bottom:
        // a height of 352 over 3 channels gives bottoms at +117, +234 and +352.
        ch.FRect.Top = k == 0 ? FPlotRect.Top : FChannels[k - 1]->FRect.Bottom;
        ch.FRect.Bottom = (FPlotRect.Bottom - FPlotRect.Top) * (k + 1) / n + FPlotRect.Top;
        ch.FRect.Left = FPlotRect.Left;
        ch.FRect.Right = FPlotRect.Left + w;
        // The scale is pixels per value unit, from the band height and the axis range. The tick
        // step is fitted after it, to the new height.
        ch.FScale = ch.Height() / (ch.FAxis.Max() - ch.FAxis.Min());
        ch.FAxis.FitStepToHeight();
        ch.FAxis.ComputeTicks();
        if (FRightPanel)
            ch.PlaceAxisButtons(top);
    }

    // Inside a bracket the closing EndUpdate rebuilds once for everything changed within it.
    if (FUpdateCount == 0)
        RebuildPixelCache();
    // Cursors may be drawn over the whole client rectangle, margins and panels included.
    FCursorClip = client;
    PlaceCursorButtons();
}

void TECMStripChart::RebuildPixelCache()
{
    const float k = static_cast<float>(FPixelsPerUnit);
    FCacheChannels.clear();
    for (const auto& ch : FChannels)
        FCacheChannels.push_back({ch->FValues, ch->RowMap()});
    FCache.Rebuild(FXData, k, FCacheChannels, FXAscending);
    // The channels take their new places once the cache has them: a rebuild that fails keeps
    // each channel at its own columns.
    for (size_t slot = 0; slot < FChannels.size(); ++slot)
        FChannels[slot]->FCacheSlot = slot;

    const int32_t n = XCount();
    for (auto& ch : FChannels) {
        ch->FHighlightSpans.clear();
        if (n == 0)
            continue;
        // Indices outside the samples are held at the ends rather than read past them.
        auto columnOf = [&](int32_t i) { return ColumnOf(FXData[std::clamp(i, 0, n - 1)], FXData[0], k); };
        // The end column is included: a highlight from index 10 to 12 spans from sample 10's
        // column to one past sample 12's.
        for (const TChannelHighlight& hl : ch->FHighlights)
            ch->FHighlightSpans.emplace_back(columnOf(hl.StartIndex), columnOf(hl.EndIndex) + 1);
    }
}

void TECMStripChart::UpdateScrollBar()
{
    // With an empty cache the last column counts as 0. FScrollUnit is kept even without a scroll
    // bar, because SetThumb and HScrollTarget use it.
    const int32_t lastX = ColumnCount() ? ColumnX()[ColumnCount() - 1] : 0;
    const TScrollBarNumbers nums = ScrollBarNumbersFor(lastX, FPlotRect.Width());
    FScrollUnit = nums.Unit;
    if (!FHorizontalScrollBar)
        return;
    {
        // Signals are blocked while the chart sets the range, so the slider's clamped value is not
        // reported. SetThumb then sets the real value.
        const QSignalBlocker block(FScrollBar);
        FScrollBar->setRange(0, nums.SliderMax());
        FScrollBar->setPageStep(nums.SliderPage());
    }
    SetThumb();
}

void TECMStripChart::SetThumb()
{
    const QSignalBlocker block(FScrollBar);
    // The thumb is shown in scroll units. Position 250 with a unit of 4 shows as 62. The slider
    // clamps a position outside its range.
    FScrollBar->setValue(FScrollPos / FScrollUnit);
}

void TECMStripChart::ScrollBarAction(int Action)
{
    // Actions not listed here go to HScrollTarget as Other, and it may return no target.
    THScrollCode code = THScrollCode::Other;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: code = THScrollCode::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: code = THScrollCode::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: code = THScrollCode::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: code = THScrollCode::PageRight; break;
    case QAbstractSlider::SliderMove: code = THScrollCode::ThumbTrack; break;
    default: break;
    }
    const auto target =
        HScrollTarget(code, FScrollPos, ClientRect().Width(), FScrollBar->sliderPosition(), FScrollUnit);
    if (target)
        ScrollTo(*target, true);
    // The slider has moved itself by its own rule; the thumb shows the chart's position instead.
    SetThumb();
}

void TECMStripChart::ZoomButtonClick(TSpeedButton& Sender)
{
    // The tag is the button's index in kZoomButtons, given when SetTopToolBar made it.
    switch (static_cast<TZoomButton>(Sender.Tag())) {
    case TZoomButton::LeftExpand: Zoom(TZoomAnchor::LeftEdge, kExpand); break;
    case TZoomButton::LeftContract: Zoom(TZoomAnchor::LeftEdge, kContract); break;
    case TZoomButton::RightExpand: Zoom(TZoomAnchor::RightEdge, kExpand); break;
    case TZoomButton::RightContract: Zoom(TZoomAnchor::RightEdge, kContract); break;
    }
}

void TECMStripChart::SetRightToolBar(bool Value)
{
    if (Value == RightToolBar())
        return;
    const TChartUpdate update(*this);
    if (Value) {
        FRightPanel = MakePanel(this, "RightPanel");
        for (auto& ch : FChannels)
            ch->CreateAxisButtons(*FRightPanel);
    } else {
        // Channels forget their axis buttons before the panel they were made on is deleted.
        for (auto& ch : FChannels)
            ch->ForgetAxisButtons();
        delete FRightPanel;
        FRightPanel = nullptr;
    }
    Layout();
}

void TECMStripChart::SetTopToolBar(bool Value)
{
    if (Value == TopToolBar())
        return;
    const TChartUpdate update(*this);
    if (Value) {
        FTopPanel = MakePanel(this, "TopPanel");
        for (int tag = 0; tag < 4; ++tag) {
            auto* b = new TSpeedButton(FTopPanel, tag, kZoomButtons[tag].Hint);
            b->setObjectName(QString("ZoomButton%1").arg(tag));
            b->setIcon(MakeGlyph(kZoomButtons[tag].Glyph));
            // The lambda holds b, which is deleted with the panel, together with its connection.
            connect(b, &QToolButton::clicked, this, [this, b] { ZoomButtonClick(*b); });
            b->show();
            FZoomButtons[tag] = b;
        }
    } else {
        delete FTopPanel;
        FTopPanel = nullptr;
        // The zoom buttons go with the panel, so the array is cleared and ZoomButton returns none.
        // Cursors forget their buttons for the same reason.
        FZoomButtons.fill(nullptr);
        for (auto& cursor : FCursors) {
            cursor->ForgetButtons();
        }
    }
    Layout();
}

void TECMStripChart::SetHorizontalScrollBar(bool Value)
{
    // There is no early return here. Each call re-lays out the chart and resets the bar's numbers.
    FHorizontalScrollBar = Value;
    FScrollBar->setVisible(Value);
    Layout();
    UpdateScrollBar();
    update();
}

void TECMStripChart::InvalidateColumn(int32_t ClientX) { update(QRect(ClientX, 0, 1, ClientRect().Height())); }

void TECMStripChart::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect r = e->rect();
    // QRect's right and bottom are inclusive while TRect's are exclusive, hence the +1: a 10x5
    // damage at 0,0 becomes 0,0,10,5.
    Paint(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TECMStripChart::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The scroll bar's numbers follow the new plot width, so it comes after the layout.
    Layout();
    // The scroll bar's range depends on the plot width that Layout has just set.
    UpdateScrollBar();
}

void TECMStripChart::mousePressEvent(QMouseEvent* e)
{
    FPressed = e->button() == Qt::LeftButton;
    FDragging = false;
    // The press's X and scroll position are recorded for every button. mouseMoveEvent treats a
    // start X of 0 as no press held.
    FDragStartX = static_cast<int32_t>(e->position().x());
    FDragStartScrollPos = FScrollPos;
}

void TECMStripChart::mouseMoveEvent(QMouseEvent* e)
{
    const int32_t x = static_cast<int32_t>(e->position().x());
    // A drag begins once the mouse is more than 4 pixels from the press, then follows every move.
    // Dragging from 200 to 170 with a starting position of 100 scrolls to 130.
    if (FDragStartX > 0 && (FDragging || std::abs(x - FDragStartX) > 4)) {
        FDragging = true;
        ScrollTo(ClampPixel(double(FDragStartX) - x + FDragStartScrollPos), true);
    }
    // Mouse tracking is on, so this callback also gets moves made with no button held.
    if (OnMouseMove)
        OnMouseMove(e->modifiers(), x, static_cast<int>(e->position().y()));
}

void TECMStripChart::mouseReleaseEvent(QMouseEvent* e)
{
    FDragStartX = 0;
    // A click needs a left press followed by a left release inside the widget.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void TECMStripChart::Click()
{
    // A press that became a drag does not count as a click.
    if (FScrollWithMouse && FDragging)
        return;
    if (OnClick)
        OnClick();
}

void TECMStripChart::contextMenuEvent(QContextMenuEvent* e)
{
    // With no menu set, the press is not ended here.
    if (!FPopupMenu)
        return;
    // The menu takes the mouse, so the release never reaches the chart: the press ends here,
    // or moving the mouse afterwards would still drag the plot.
    FDragStartX = 0;
    FPressed = false;
    FPopupMenu->popup(e->globalPos());
}

}  // namespace zkt
