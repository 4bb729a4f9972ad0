// Channels of the strip chart and their value axes.

#include <cmath>

#include "ECMSChart.h"

namespace zkt {

namespace {

constexpr double kAxisZoom = 1.4;
constexpr int32_t kAxisButtonHeight = 16;

struct TAxisButtonSpec {
    const char* Glyph;    // nullptr: a caption instead
    const char* Caption;
    const char* Hint;
    int Left;
    int Width;
};
constexpr TAxisButtonSpec kAxisButtons[11] = {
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

}  // namespace

void TESCYAxis::SetRange(double AMin, double AMax, double AStep)
{
    // A sensor beyond its table gives infinities: such a range is refused, not drawn.
    if (!std::isfinite(AMin) || !std::isfinite(AMax) || !std::isfinite(AStep) || !std::isfinite(AMax - AMin))
        return;
    TECMStripChart& chart = Channel.Chart;
    chart.BeginUpdate();
    const int32_t h = Channel.Height();
    Min = AMin;
    Max = AMax;
    double span = Max - Min;
    if (std::fabs(span) < 0.001) {
        Max = Min + 0.001;
        span = Max - Min;
    }
    Step = AStep == 0 ? AutoAxisStep(span, h, Min > Max) : AStep;
    Channel.Scale = h / span;
    ComputeTicks();
    chart.EndUpdate();
}

void TESCYAxis::Zoom(int32_t Anchor, bool AutoStep, double Factor)
{
    const double s = AutoStep ? 0 : Step;
    switch (Anchor) {
    case 0:
        SetRange(Min, Min + (Max - Min) * Factor, s);
        break;
    case 1:
        SetRange(Max - (Max - Min) * Factor, Max, s);
        break;
    case 2: {
        const double c = (Max + Min) / 2;
        SetRange(c - (c - Min) * Factor, c + (Max - c) * Factor, s);
        break;
    }
    default:
        break;
    }
}

void TESCYAxis::ComputeTicks()
{
    if (Step == 0)
        return;
    if (auto ticks = ComputeAxisTicks(Min, Max, Step, Channel.Height())) {
        LabelDecimals = ticks->LabelDecimals;
        FirstTick = ticks->FirstTick;
        TickPix = std::move(ticks->TickPix);
    } else {
        TickPix.clear();
    }
}

TStripChannel::TStripChannel(TECMStripChart& AChart) : Chart(AChart), Pen(QColor(0, 0, 255), 0), Axis(*this) {}

TStripChannel::~TStripChannel() { FreeAxisButtons(); }

void TStripChannel::SetValue(int32_t i, double v)
{
    Chart.BeginUpdate();
    FValues[i] = static_cast<float>(v);
    Chart.EndUpdate();
}

void TStripChannel::SetHighlights(TChannelHighlights List)
{
    Chart.BeginUpdate();
    FHighlights = std::move(List);
    Chart.EndUpdate();
}

void TStripChannel::AutoScale(bool InView, bool Inverted)
{
    const auto& x = Chart.XData();
    int32_t first = 0;
    int32_t last = static_cast<int32_t>(FValues.size()) - 1;
    if (InView) {
        const TSampleSpan view = SamplesInView(x, Chart.PixelsPerUnit, Chart.ScrollPos, Width());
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
    Axis.SetRange(lo - (hi - lo) * 0.1, hi + (hi - lo) * 0.1, 0);
}

void TStripChannel::CreateAxisButtons(QWidget& Panel)
{
    for (int tag = 0; tag < 11; ++tag) {
        const TAxisButtonSpec& button = kAxisButtons[tag];
        auto* b = new TSpeedButton(&Panel, tag, button.Hint);
        b->setObjectName(QString("AxisButton%1").arg(tag));
        if (button.Glyph)
            b->setIcon(MakeGlyph(button.Glyph));
        b->setText(button.Caption);
        b->setGeometry(button.Left, 0, button.Width, kAxisButtonHeight);
        QObject::connect(b, &QToolButton::clicked, b, [this, b] { AxisButtonClick(*b); });
        b->show();
        AxisButtons[tag] = b;
    }
}

void TStripChannel::PlaceAxisButtons(int32_t PanelTop)
{
    constexpr int32_t half = kAxisButtonHeight / 2;
    const int32_t top = Rect.Top + half - PanelTop;
    const int32_t bottom = Rect.Bottom - kAxisButtonHeight - half - PanelTop;
    const int32_t middle = Rect.Top + Height() / 2 - half - PanelTop;
    const int32_t rows[11] = {top, top, bottom, bottom, middle - kAxisButtonHeight - 4,
                              middle + kAxisButtonHeight + 4, middle, middle, middle, top, bottom};
    for (int tag = 0; tag < 11; ++tag)
        if (AxisButtons[tag])
            AxisButtons[tag]->move(kAxisButtons[tag].Left, rows[tag]);
}

void TStripChannel::AxisButtonClick(TSpeedButton& Sender)
{
    const bool inverted = Axis.Min > Axis.Max;
    const double d = (Axis.Max - Axis.Min) / 8;
    switch (Sender.Tag) {
    case 0: Axis.Zoom(1, true, 1 / kAxisZoom); break;
    case 1: Axis.Zoom(1, true, kAxisZoom); break;
    case 2: Axis.Zoom(0, true, 1 / kAxisZoom); break;
    case 3: Axis.Zoom(0, true, kAxisZoom); break;
    case 4: AutoScale(false, inverted); break;
    case 5: AutoScale(true, inverted); break;
    case 6: Axis.Zoom(2, true, 1 / kAxisZoom); break;
    case 7: Axis.Zoom(2, true, kAxisZoom); break;
    case 8:
        if (inverted)
            Axis.SetRange(DefaultMax, DefaultMin, 0);
        else
            Axis.SetRange(DefaultMin, DefaultMax, 0);
        break;
    case 9: Axis.SetRange(Axis.Min + d, Axis.Max + d, Axis.Step); break;
    case 10: Axis.SetRange(Axis.Min - d, Axis.Max - d, Axis.Step); break;
    default: break;
    }
}

void TStripChannel::FreeAxisButtons()
{
    for (auto*& b : AxisButtons) {
        delete b;
        b = nullptr;
    }
}

}  // namespace zkt
