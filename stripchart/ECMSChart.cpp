#include "ECMSChart.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

namespace zkt {

namespace {

constexpr int32_t kRightPanelWidth = 60;
constexpr int32_t kTopPanelHeight = 28;

// Tool panels are blue (0x00FF0000 in the original's colour order).
QWidget* MakePanel(QWidget* Parent, const char* Name)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(Name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    panel->setPalette(pal);
    panel->show();
    return panel;
}

struct TZoomButtonSpec {
    const char* Glyph;
    const char* Hint;
};
constexpr TZoomButtonSpec kZoomButtons[4] = {
    {"EXPANDRIGHT", "Expand horizontally"},
    {"CONTRACTLEFT", "Contract horizontally"},
    {"EXPANDLEFT", "Expand horizontally"},
    {"CONTRACTRIGHT", "Contract horizontally"},
};

}  // namespace

TSpeedButton::TSpeedButton(QWidget* Parent, int ATag, const QString& Hint) : QToolButton(Parent), Tag(ATag)
{
    QString tip = Hint;
    tip.replace('\r', '\n');
    setToolTip(tip);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void TSpeedButton::mousePressEvent(QMouseEvent* e)
{
    QToolButton::mousePressEvent(e);
    if (OnMouseDown)
        OnMouseDown(*this, e->button(), e->modifiers(), e->position().toPoint());
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The handler runs before the click, which follows only when released over the button.
    if (OnMouseUp)
        OnMouseUp(*this, e->button(), e->modifiers(), e->position().toPoint());
    QToolButton::mouseReleaseEvent(e);
}

TECMStripChart::TECMStripChart(QWidget* Parent) : QWidget(Parent)
{
    // Every pixel is painted by the chart: no erasing, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);

    const TTimeGrid grid = TimeGridFor(PixelsPerUnit);
    GridStep = grid.GridStep;
    TimeLabelLevel = grid.TimeLabelLevel;
    ScaleFont = QFont("DejaVu Sans");
    ScaleFont.setPixelSize(13);
    FramePen = QPen(QColor(255, 255, 255), 0);
    // The system's dotted one-pixel pen: three pixels on, three off, from each line's start.
    GridPen = QPen(QColor(0x80, 0x80, 0x80), 0);
    GridPen.setDashPattern({3, 3});

    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    ScrollBar->setObjectName("HorizontalScrollBar");
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(ScrollBar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(action); });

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
    const int32_t sb = FHorizontalScrollBar ? ScrollBar->sizeHint().height() : 0;
    return {0, 0, width(), std::max(0, height() - sb)};
}

void TECMStripChart::EndUpdate()
{
    UpdateCount = std::max(UpdateCount - 1, 0);
    if (UpdateCount > 0)
        return;
    RebuildPixelCache();
    UpdateScrollBar();
    update();
}

void TECMStripChart::SetXData(std::vector<double> X)
{
    BeginUpdate();
    FXData = std::move(X);
    ScrollPos = 0;
    for (auto& ch : FChannels)
        ch->FValues.resize(FXData.size(), 0.0f);
    for (auto& cursor : FCursors)
        cursor->Index = -1;
    // A longer record may need a smaller scale to stay within the cache's pixel range.
    if (!FXData.empty()) {
        const double p = LimitedPixelsPerUnit(PixelsPerUnit, FXData.back() - FXData.front());
        if (p != PixelsPerUnit)
            SetXScale(1 / p);
    }
    EndUpdate();
}

void TECMStripChart::AddChannel()
{
    BeginUpdate();
    auto ch = std::make_unique<TStripChannel>(*this);
    Cache.FitChannel(ch->YPix);
    if (RightPanel)
        ch->CreateAxisButtons(*RightPanel);
    ch->FValues.assign(FXData.size(), 0.0f);
    FChannels.push_back(std::move(ch));
    Layout();
    EndUpdate();
}

void TECMStripChart::DeleteChannel(int32_t Index)
{
    BeginUpdate();
    std::unique_ptr<TStripChannel> gone = std::move(FChannels[Index]);
    FChannels.erase(FChannels.begin() + Index);
    Layout();
    EndUpdate();
}

TStripChannel* TECMStripChart::Channels(int32_t i) const
{
    return i >= 0 && i < ChannelCount() ? FChannels[i].get() : nullptr;
}

void TECMStripChart::MoveChannel(int32_t FromIndex, int32_t ToIndex)
{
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
    const double span = FXData.empty() ? 0.0 : FXData.back() - FXData.front();
    const auto p = PixelsPerUnitFor(Value, span);
    if (!p || *p == PixelsPerUnit)
        return;
    BeginUpdate();
    PixelsPerUnit = *p;
    const TTimeGrid grid = TimeGridFor(PixelsPerUnit);
    GridStep = grid.GridStep;
    TimeLabelLevel = grid.TimeLabelLevel;
    EndUpdate();
}

void TECMStripChart::Zoom(int32_t Anchor, double Factor)
{
    BeginUpdate();
    const int32_t p = ScrollPos;
    SetXScale(XScale() * Factor);
    ScrollTo(ZoomScrollPos(p, PlotRect.Width(), Anchor, Factor), true);
    EndUpdate();
}

void TECMStripChart::ScrollTo(int32_t Pos, bool UpdateThumb)
{
    if (Pos == ScrollPos || FChannels.empty())
        return;
    const int64_t d = int64_t{ScrollPos} - Pos;
    ScrollPos = Pos;
    if (UpdateCount == 0) {
        // Move the plot and its time labels; only the uncovered strip is painted again.
        const QRect moved(QPoint(PlotRect.Left + 1, PlotRect.Top),
                          QPoint(PlotRect.Right - 2, PlotRect.Bottom + TimeStripHeight - 1));
        if (std::llabs(d) < moved.width())
            scroll(static_cast<int>(d), 0, moved);
        else
            update(moved);
        // The margin and the frame's side columns do not move, yet time labels reach into them
        // and a cursor line on a side column has moved on: they are painted afresh.
        update(QRect(0, PlotRect.Bottom, PlotRect.Left + 1, TimeStripHeight));
        update(QRect(PlotRect.Left, PlotRect.Top, 1, PlotRect.Height() + TimeStripHeight));
        update(QRect(PlotRect.Right - 1, PlotRect.Top, 1, PlotRect.Height() + TimeStripHeight));
    }
    if (UpdateThumb && FHorizontalScrollBar)
        SetThumb();
    for (auto& cursor : FCursors)
        cursor->PlaceButtons();
}

int32_t TECMStripChart::PixelToIndex(int32_t Pixel) const
{
    return PixelToIndexIn(FXData, PixelsPerUnit, ScrollPos, Pixel);
}

void TECMStripChart::Layout()
{
    const TRect client = ClientRect();
    const int32_t h = client.Height();
    int32_t w = client.Width();
    const int32_t top = TopPanel ? kTopPanelHeight : 0;
    if (RightPanel)
        w -= kRightPanelWidth;
    w -= LeftMargin;
    PlotRect = {LeftMargin, top, LeftMargin + w, h - TimeStripHeight};

    if (TopPanel)
        TopPanel->setGeometry(0, 0, client.Width(), kTopPanelHeight);
    if (RightPanel)
        RightPanel->setGeometry(client.Width() - kRightPanelWidth, top, kRightPanelWidth, std::max(h - top, 0));
    if (FHorizontalScrollBar)
        ScrollBar->setGeometry(0, client.Bottom, width(), height() - client.Bottom);

    if (TopPanel) {
        const QPoint at[4] = {{PlotRect.Left, 2}, {PlotRect.Left, 16}, {PlotRect.Right - 17, 2},
                              {PlotRect.Right - 17, 16}};
        for (int tag = 0; tag < 4; ++tag)
            ZoomButtons[tag]->setGeometry(at[tag].x(), at[tag].y(), 17, 15);
    }

    const int32_t n = ChannelCount();
    for (int32_t k = 0; k < n; ++k) {
        TStripChannel& ch = *FChannels[k];
        ch.Rect.Top = k == 0 ? PlotRect.Top : FChannels[k - 1]->Rect.Bottom;
        ch.Rect.Bottom = (PlotRect.Bottom - PlotRect.Top) * (k + 1) / n + PlotRect.Top;
        ch.Rect.Left = PlotRect.Left;
        ch.Rect.Right = PlotRect.Left + w;
        ch.Scale = ch.Height() / (ch.Axis.Max - ch.Axis.Min);
        ch.Axis.ComputeTicks();
        if (RightPanel)
            ch.PlaceAxisButtons(top);
    }

    // Inside a bracket the closing EndUpdate rebuilds once for everything changed within it.
    if (UpdateCount == 0)
        RebuildPixelCache();
    CursorClip = client;
}

void TECMStripChart::RebuildPixelCache()
{
    const float k = static_cast<float>(PixelsPerUnit);
    std::vector<TCacheChannel> channels;
    channels.reserve(FChannels.size());
    for (auto& ch : FChannels)
        channels.push_back({ch->FValues, ch->RowMap(), &ch->YPix});
    Cache.Rebuild(FXData, k, channels);

    const int32_t n = XCount();
    for (auto& ch : FChannels) {
        ch->HighlightSpans.clear();
        if (n == 0)
            continue;
        // Indices outside the samples are held at the ends rather than read past them.
        auto columnOf = [&](int32_t i) { return ColumnOf(FXData[std::clamp(i, 0, n - 1)], FXData[0], k); };
        for (const TChannelHighlight& hl : ch->FHighlights)
            ch->HighlightSpans.emplace_back(columnOf(hl.StartIndex), columnOf(hl.EndIndex) + 1);
    }
}

void TECMStripChart::UpdateScrollBar()
{
    const int32_t lastX = ColumnCount() ? ColumnX()[ColumnCount() - 1] : 0;
    const TScrollBarNumbers nums = ScrollBarNumbersFor(lastX, PlotRect.Width());
    ScrollUnit = nums.Unit;
    if (!FHorizontalScrollBar)
        return;
    {
        const QSignalBlocker block(ScrollBar);
        ScrollBar->setRange(0, nums.SliderMax());
        ScrollBar->setPageStep(nums.SliderPage());
    }
    SetThumb();
}

void TECMStripChart::SetThumb()
{
    const QSignalBlocker block(ScrollBar);
    ScrollBar->setValue(ScrollPos / ScrollUnit);
}

void TECMStripChart::ScrollBarAction(int Action)
{
    THScrollCode code = THScrollCode::Other;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: code = THScrollCode::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: code = THScrollCode::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: code = THScrollCode::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: code = THScrollCode::PageRight; break;
    case QAbstractSlider::SliderMove: code = THScrollCode::ThumbTrack; break;
    default: break;
    }
    const auto target = HScrollTarget(code, ScrollPos, ClientRect().Width(), ScrollBar->sliderPosition(), ScrollUnit);
    if (target)
        ScrollTo(*target, true);
    // The slider has moved itself by its own rule; the thumb shows the chart's position instead.
    SetThumb();
}

void TECMStripChart::ZoomButtonClick(TSpeedButton& Sender)
{
    switch (Sender.Tag) {
    case 0: Zoom(0, 0.7); break;
    case 1: Zoom(0, 1.4); break;
    case 2: Zoom(1, 0.7); break;
    case 3: Zoom(1, 1.4); break;
    default: break;
    }
}

void TECMStripChart::SetRightToolBar(bool Value)
{
    if (Value == RightToolBar())
        return;
    BeginUpdate();
    if (Value) {
        RightPanel = MakePanel(this, "RightPanel");
        for (auto& ch : FChannels)
            ch->CreateAxisButtons(*RightPanel);
    } else {
        for (auto& ch : FChannels)
            ch->AxisButtons.fill(nullptr);
        delete RightPanel;
        RightPanel = nullptr;
    }
    Layout();
    EndUpdate();
}

void TECMStripChart::SetTopToolBar(bool Value)
{
    if (Value == TopToolBar())
        return;
    BeginUpdate();
    if (Value) {
        TopPanel = MakePanel(this, "TopPanel");
        for (int tag = 0; tag < 4; ++tag) {
            auto* b = new TSpeedButton(TopPanel, tag, kZoomButtons[tag].Hint);
            b->setObjectName(QString("ZoomButton%1").arg(tag));
            b->setIcon(MakeGlyph(kZoomButtons[tag].Glyph));
            connect(b, &QToolButton::clicked, this, [this, b] { ZoomButtonClick(*b); });
            b->show();
            ZoomButtons[tag] = b;
        }
    } else {
        delete TopPanel;
        TopPanel = nullptr;
        ZoomButtons.fill(nullptr);
        for (auto& cursor : FCursors) {
            cursor->ExpandButton = nullptr;
            cursor->ContractButton = nullptr;
        }
    }
    Layout();
    EndUpdate();
}

void TECMStripChart::SetHorizontalScrollBar(bool Value)
{
    FHorizontalScrollBar = Value;
    ScrollBar->setVisible(Value);
    Layout();
    UpdateScrollBar();
    update();
}

void TECMStripChart::InvalidateColumn(int32_t ClientX)
{
    update(QRect(ClientX, 0, 1, ClientRect().Height()));
}

void TECMStripChart::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect r = e->rect();
    Paint(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TECMStripChart::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The scroll bar's numbers follow the new plot width, so it comes after the layout.
    Layout();
    UpdateScrollBar();
}

void TECMStripChart::mousePressEvent(QMouseEvent* e)
{
    FPressed = e->button() == Qt::LeftButton;
    Dragging = false;
    DragStartX = static_cast<int32_t>(e->position().x());
    DragStartScrollPos = ScrollPos;
}

void TECMStripChart::mouseMoveEvent(QMouseEvent* e)
{
    const int32_t x = static_cast<int32_t>(e->position().x());
    if (DragStartX > 0 && (Dragging || std::abs(x - DragStartX) > 4)) {
        Dragging = true;
        ScrollTo(ClampPixel(double(DragStartX) - x + DragStartScrollPos), true);
    }
    if (OnMouseMove)
        OnMouseMove(e->modifiers(), x, static_cast<int>(e->position().y()));
}

void TECMStripChart::mouseReleaseEvent(QMouseEvent* e)
{
    DragStartX = 0;
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void TECMStripChart::Click()
{
    // A press that became a drag does not count as a click.
    if (ScrollWithMouse && Dragging)
        return;
    if (OnClick)
        OnClick();
}

void TECMStripChart::contextMenuEvent(QContextMenuEvent* e)
{
    if (!FPopupMenu)
        return;
    // The menu takes the mouse, so the release never reaches the chart: the press ends here,
    // or moving the mouse afterwards would still drag the plot.
    DragStartX = 0;
    FPressed = false;
    FPopupMenu->popup(e->globalPos());
}

}  // namespace zkt
