/*
 * Holds one trace's samples, highlights and value axis, and makes and drives its eleven axis
 * buttons. CreateAxisButtons makes one button per entry of kAxisButtons and tags it with that
 * index. AxisButtonClick casts the tag back to TAxisButton to zoom, auto-scale, reset or shift the
 * axis. PlaceAxisButtons moves the buttons into rows beside the channel's rect. Every setter of
 * values runs inside a TChartUpdate on the chart. The channel deletes the buttons in
 * FreeAxisButtons, unless ForgetAxisButtons has already cleared the pointers.
 */
#include "StripChannel.h"

#include <QFontMetrics>
#include <QStyle>

#include "ECMSChart.h"
#include "SChartGlyphs.h"
#include "SpeedButton.h"

namespace zkt {

namespace {

// Factor per zoom click: the Contract buttons pass 1.4 and the Expand buttons pass its inverse.
constexpr double kAxisZoom = 1.4;
constexpr int32_t kAxisButtonHeight = 16;

// Left is the button's x on the panel and Width its width; the y comes later from
// PlaceAxisButtons.
struct TAxisButtonSpec {
    const char* Glyph;  // nullptr: a caption instead
    const char* Caption;
    const char* Hint;
    int Left;
    int Width;
};
// In the order of TAxisButton.
constexpr TAxisButtonSpec kAxisButtons[kAxisButtonCount] = {
    {"EXPANDDOWN", "", "Expand axis down", 0, 16},
    {"CONTRACTUP", "", "Contract axis up", 16, 16},
    {"EXPANDUP", "", "Expand axis up", 0, 16},
    {"CONTRACTDOWN", "", "Contract axis down", 16, 16},
    {nullptr, "Auto all", "Autoscale axis from all data", 0, 56},
    {nullptr, "Auto view", "Autoscale axis from data in view", 0, 56},
    {"EXPANDCENTER", "", "Expand axis from center", 0, 16},
    {"CONTRACTCENTER", "", "Contract axis from center", 16, 16},
    {nullptr, "Def.", "Apply default scaling", 32, 24},
    {"TRANSLATEUP", "", "Shift axis up", 32, 24},
    {"TRANSLATEDOWN", "", "Shift axis down", 32, 24},
};

// The chart's scale font at the largest size, down from its own, at which every caption fits
// inside its button's frame with a clear column on either side: letters that touch the frame
// look cut.
QFont CaptionFont(const QFont& ScaleFont, const QWidget& Button)
{
    // One pixel more than the style's frame, so that a caption keeps a blank column inside the
    // frame on each side.
    const int frame = Button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &Button) + 1;
    QFont font = ScaleFont;
    // Tries each size from the scale font's own down to 7 and keeps the first one that fits. If
    // none fits, the font ends at 7. If the font has no pixel size (Qt gives -1), the loop does
    // not run and the font comes back unchanged.
    for (int size = ScaleFont.pixelSize(); size > 6; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const TAxisButtonSpec& button : kAxisButtons)
            fits = fits && metrics.horizontalAdvance(button.Caption) <= button.Width - 2 * frame;
        if (fits)
            break;
    }
    return font;
}

}  // namespace

// The pen is blue with width 0, which Qt treats as a cosmetic one-pixel pen.
TStripChannel::TStripChannel(TECMStripChart& AChart) : FChart(AChart), FPen(QColor(0, 0, 255), 0), FAxis(*this) {}

std::span<const TYPixPair> TStripChannel::YPix() const { return FChart.FCache.YPix(FCacheSlot); }

TStripChannel::~TStripChannel() { FreeAxisButtons(); }

void TStripChannel::SetValue(int32_t i, double v)
{
    // The update bracket is held for the whole change, as in each setter here. The index i must
    // already lie inside FValues.
    const TChartUpdate update(FChart);
    FValues[i] = static_cast<float>(v);
}

void TStripChannel::SetValues(TSingleDynArray Values)
{
    const TChartUpdate update(FChart);
    FValues = std::move(Values);
    // Pads with zeros or cuts the array, so that its length always equals the chart's XCount.
    FValues.resize(static_cast<size_t>(FChart.XCount()), 0.0f);
}

void TStripChannel::SetHighlights(TChannelHighlights List)
{
    const TChartUpdate update(FChart);
    FHighlights = std::move(List);
}

void TStripChannel::AutoScale(bool InView, bool Inverted)
{
    const auto& x = FChart.XData();
    int32_t first = 0;
    // An empty array gives last = -1.
    int32_t last = static_cast<int32_t>(FValues.size()) - 1;
    if (InView) {
        const TSampleSpan view = SamplesInView(x, FChart.PixelsPerUnit(), FChart.ScrollPos(), Width());
        first = view.First;
        last = view.Last;
    }
    // Values that are not finite say nothing about the range; without any the range stays.
    const auto range = FiniteRange(FValues, first, last);
    if (!range)
        return;
    double lo = range->Lo;
    double hi = range->Hi;
    if (Inverted)
        std::swap(lo, hi);
    // Adds a tenth of the span at each end. For values 10..30 this gives 8..32; inverted, lo=30
    // and hi=10, which gives 32..8, so the direction is kept.
    FAxis.SetRange(lo - (hi - lo) * 0.1, hi + (hi - lo) * 0.1, 0);
}

void TStripChannel::CreateAxisButtons(QWidget& Panel)
{
    // The tag is both the index into kAxisButtons and the TAxisButton value that AxisButtonClick
    // reads back.
    for (int tag = 0; tag < kAxisButtonCount; ++tag) {
        const TAxisButtonSpec& button = kAxisButtons[tag];
        auto* b = new TSpeedButton(&Panel, tag, button.Hint);
        b->setObjectName(QString("AxisButton%1").arg(tag));
        if (button.Glyph) {
            b->setIcon(MakeGlyph(button.Glyph));
        } else {
            // Only the caption buttons get the fitted font; glyph buttons use an icon.
            b->setFont(CaptionFont(FChart.ScaleFont(), *b));
            b->setText(button.Caption);
        }
        b->setGeometry(button.Left, 0, button.Width, kAxisButtonHeight);
        // Using the button as the context object ends the connection when the button is deleted.
        QObject::connect(b, &QToolButton::clicked, b, [this, b] { AxisButtonClick(*b); });
        b->show();
        FAxisButtons[tag] = b;
    }
}

void TStripChannel::PlaceAxisButtons(int32_t PanelTop)
{
    constexpr int32_t half = kAxisButtonHeight / 2;
    // With Top=100, Bottom=300 and PanelTop=40, top is 68, bottom is 236 and middle is 152. The
    // auto buttons then sit at 132 and 172.
    const int32_t top = FRect.Top + half - PanelTop;
    const int32_t bottom = FRect.Bottom - kAxisButtonHeight - half - PanelTop;
    const int32_t middle = FRect.Top + Height() / 2 - half - PanelTop;
    // In the order of TAxisButton.
    // clang-format off
    const int32_t rows[kAxisButtonCount] = {top, top, bottom, bottom, middle - kAxisButtonHeight - 4,
                                            middle + kAxisButtonHeight + 4, middle, middle, middle, top, bottom};
    // clang-format on
    for (int tag = 0; tag < kAxisButtonCount; ++tag)
        if (FAxisButtons[tag])
            FAxisButtons[tag]->move(kAxisButtons[tag].Left, rows[tag]);
}

void TStripChannel::AxisButtonClick(TSpeedButton& Sender)
{
    const bool inverted = FAxis.Min() > FAxis.Max();
    // An eighth of the span, negative when inverted; for 0..80, d is 10 and ShiftUp gives 10..90.
    const double d = (FAxis.Max() - FAxis.Min()) / 8;
    switch (static_cast<TAxisButton>(Sender.Tag())) {
    // Each Expand/Contract pair shares an anchor and differs only in passing 1/1.4 or 1.4.
    case TAxisButton::ExpandDown: FAxis.Zoom(TAxisAnchor::KeepMax, true, 1 / kAxisZoom); break;
    case TAxisButton::ContractUp: FAxis.Zoom(TAxisAnchor::KeepMax, true, kAxisZoom); break;
    case TAxisButton::ExpandUp: FAxis.Zoom(TAxisAnchor::KeepMin, true, 1 / kAxisZoom); break;
    case TAxisButton::ContractDown: FAxis.Zoom(TAxisAnchor::KeepMin, true, kAxisZoom); break;
    case TAxisButton::AutoAll: AutoScale(false, inverted); break;
    case TAxisButton::AutoView: AutoScale(true, inverted); break;
    case TAxisButton::ExpandCenter: FAxis.Zoom(TAxisAnchor::KeepCentre, true, 1 / kAxisZoom); break;
    case TAxisButton::ContractCenter: FAxis.Zoom(TAxisAnchor::KeepCentre, true, kAxisZoom); break;
    case TAxisButton::Default:
        // Swaps the default range so that an inverted axis stays inverted.
        if (inverted)
            FAxis.SetRange(DefaultMax, DefaultMin, 0);
        else
            FAxis.SetRange(DefaultMin, DefaultMax, 0);
        break;
    case TAxisButton::ShiftUp: FAxis.SetRange(FAxis.Min() + d, FAxis.Max() + d, FAxis.ChosenStep()); break;
    case TAxisButton::ShiftDown: FAxis.SetRange(FAxis.Min() - d, FAxis.Max() - d, FAxis.ChosenStep()); break;
    }
}

void TStripChannel::FreeAxisButtons()
{
    // Nulls each slot after deleting it, so a second call deletes nothing twice.
    for (auto*& b : FAxisButtons) {
        delete b;
        b = nullptr;
    }
}

}  // namespace zkt
