/*
 * Validates and stores a channel's value range, widens a near-zero span, chooses a tick step and
 * sets the channel's pixels-per-value scale. FitStepToHeight may then coarsen that step before
 * ComputeTicks turns it into tick rows. Zoom only derives a new range and passes it to SetRange.
 */
#include "ESCYAxis.h"

#include <QFontMetrics>

#include <cmath>

#include "ECMSChart.h"

namespace zkt {

void TESCYAxis::SetRange(double AMin, double AMax, double AStep)
{
    // A sensor beyond its table gives infinities: such a range is refused, not drawn.
    if (!std::isfinite(AMin) || !std::isfinite(AMax) || !std::isfinite(AStep) || !std::isfinite(AMax - AMin))
        return;
    TECMStripChart& chart = FChannel.Chart();
    const TChartUpdate update(chart);
    const int32_t h = FChannel.Height();
    FMin = AMin;
    FMax = AMax;
    double span = FMax - FMin;
    // E.g. 5 to 5.0004 becomes 5 to 5.001, so h / span below stays finite.
    if (std::fabs(span) < 0.001) {
        FMax = FMin + 0.001;
        span = FMax - FMin;
    }
    FChosenStep = AStep == 0 ? AutoAxisStep(span, h, FMin > FMax) : AStep;
    // E.g. 200 pixels over a span of 10 gives 20 pixels per unit; an inverted axis gives a
    // negative scale.
    FChannel.FScale = h / span;
    FitStepToHeight();
    ComputeTicks();
}

void TESCYAxis::Zoom(TAxisAnchor Anchor, bool AutoStep, double Factor)
{
    const double s = AutoStep ? 0 : FChosenStep;
    switch (Anchor) {
    case TAxisAnchor::KeepMin: SetRange(FMin, FMin + (FMax - FMin) * Factor, s); break;
    case TAxisAnchor::KeepMax: SetRange(FMax - (FMax - FMin) * Factor, FMax, s); break;
    case TAxisAnchor::KeepCentre: {
        // E.g. 0 to 10 with Factor 2: the centre is 5, giving -5 to 15.
        const double c = (FMax + FMin) / 2;
        SetRange(c - (c - FMin) * Factor, c + (FMax - c) * Factor, s);
        break;
    }
    }
}

void TESCYAxis::ComputeTicks()
{
    if (FStep == 0)
        return;
    if (auto ticks = ComputeAxisTicks(FMin, FMax, FStep, FChannel.Height())) {
        FLabelDecimals = ticks->LabelDecimals;
        FFirstTick = ticks->FirstTick;
        FTickPix = std::move(ticks->TickPix);
    } else {
        FTickPix.clear();
    }
}

void TESCYAxis::FitStepToHeight()
{
    if (FChosenStep == 0)
        return;
    const double span = FMax - FMin;
    const int32_t h = FChannel.Height();
    const int32_t labelHeight = QFontMetrics(FChannel.Chart().ScaleFont()).height();
    // E.g. h 100, step 1 over span 50 puts labels 2 pixels apart, under a text line, so the
    // automatic step is used.
    FStep = std::fabs(h * FChosenStep / span) >= labelHeight ? FChosenStep : AutoAxisStep(span, h, FMin > FMax);
}

}  // namespace zkt
