#pragma once
// TESCYAxis: the vertical axis of one strip-chart channel. It maps the channel's values to
// pixel rows and chooses a readable tick step.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zkt {

class TStripChannel;

// Which edge of the range a zoom keeps in place.
enum class TAxisAnchor { KeepMin, KeepMax, KeepCentre };

class TESCYAxis {
public:
    explicit TESCYAxis(TStripChannel& AChannel) : FChannel(AChannel) {}
    TESCYAxis(const TESCYAxis&) = delete;
    TESCYAxis& operator=(const TESCYAxis&) = delete;

    // Sets range and step (AStep 0 chooses one); a span below 0.001 is widened to it.
    // Non-finite values are refused.
    void SetRange(double AMin, double AMax, double AStep);
    // Scales the span by Factor around Anchor; AutoStep chooses a new step, else the step stays.
    void Zoom(TAxisAnchor Anchor, bool AutoStep, double Factor);
    // Label decimals, first tick and tick pixels for the range, step and channel height.
    void ComputeTicks();
    // After the channel's height has changed: the chosen step while its labels stay a text line
    // apart, else the automatic step for the new height, the range staying as it is. So a
    // channel that grows back shows the step it had before it shrank.
    void FitStepToHeight();

    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string Text) { FCaption = std::move(Text); }
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    double Step() const { return FStep; }
    // The step as the range was set (given, or automatic for the height then); Step() is coarser
    // while the channel is too low for its labels.
    double ChosenStep() const { return FChosenStep; }
    int32_t FirstTick() const { return FFirstTick; }
    const std::vector<int32_t>& TickPix() const { return FTickPix; }
    int32_t LabelDecimals() const { return FLabelDecimals; }

private:
    TStripChannel& FChannel;
    double FMin = -1.0;             // value at the bottom edge
    double FMax = 1.0;              // value at the top edge; below Min for an inverted axis
    double FStep = 0;               // tick distance with the sign of Max - Min; 0: no ticks yet
    double FChosenStep = 0;         // FStep as SetRange chose it, before a low channel made it coarser
    int32_t FFirstTick = 0;         // Round(Min / Step): the first tick's multiple of Step
    std::vector<int32_t> FTickPix;  // per tick, pixels above the bottom edge
    int32_t FLabelDecimals = 0;
    std::string FCaption;  // kept for the viewer, not drawn
};

}  // namespace zkt
