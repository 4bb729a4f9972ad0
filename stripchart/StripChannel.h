#pragma once
// TStripChannel: one trace of the strip chart: a value per sample, its pen, its part of the
// plot, its value axis, its highlighted spans and a column of axis buttons on the chart's right
// tool panel.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QPen>

#include "ESCYAxis.h"
#include "PixelCache.h"
#include "SChartMath.h"
#include "SChartUtils.h"

class QWidget;

namespace zkt {

class TECMStripChart;
class TSpeedButton;

// The axis buttons, top to bottom in threes: at the channel's top edge, in its middle and at its
// bottom edge, with the two auto-scale buttons between the rows.
enum class TAxisButton {
    ExpandDown,  // keeps the maximum
    ContractUp,
    ExpandUp,  // keeps the minimum
    ContractDown,
    AutoAll,   // from all samples
    AutoView,  // from the samples in view
    ExpandCenter,
    ContractCenter,
    Default,  // the viewer's default range
    ShiftUp,  // by an eighth of the span, the step kept
    ShiftDown,
};
constexpr int kAxisButtonCount = 11;

class TStripChannel {
public:
    // Channels are made by TECMStripChart::AddChannel.
    explicit TStripChannel(TECMStripChart& AChart);
    ~TStripChannel();
    TStripChannel(const TStripChannel&) = delete;
    TStripChannel& operator=(const TStripChannel&) = delete;

    double Value(int32_t i) const { return FValues[i]; }
    // Stored as a single-precision float, inside the chart's update bracket.
    void SetValue(int32_t i, double v);
    const TSingleDynArray& Values() const { return FValues; }
    // All values at once (a whole range shown anew), fitted to the chart's sample count.
    void SetValues(TSingleDynArray Values);
    // Spans ordered by position; their column pixels follow at the next cache rebuild.
    void SetHighlights(TChannelHighlights List);
    const TChannelHighlights& Highlights() const { return FHighlights; }
    // Per highlight its (StartX, EndX) in column pixels.
    const std::vector<std::pair<int32_t, int32_t>>& HighlightSpans() const { return FHighlightSpans; }
    const std::string& Caption() const { return FAxis.Caption(); }
    void SetCaption(std::string Text) { FAxis.SetCaption(std::move(Text)); }
    TESCYAxis& Axis() { return FAxis; }
    const TESCYAxis& Axis() const { return FAxis; }
    TECMStripChart& Chart() const { return FChart; }
    // The channel's part of the plot in chart client coordinates, set by the chart's layout.
    const TRect& Rect() const { return FRect; }
    int32_t Height() const { return FRect.Height(); }
    int32_t Width() const { return FRect.Width(); }
    // Pixels per value unit, negative for an inverted axis.
    double Scale() const { return FScale; }
    const QPen& Pen() const { return FPen; }
    // Rows of values, counted down from the channel's top edge.
    TRowMap RowMap() const { return {FAxis.Max(), FScale, Height()}; }
    // The channel's pixel-column cache, as long as the chart's ColumnX; none while the channel
    // waits for the chart's first rebuild since it was added.
    std::span<const TYPixPair> YPix() const;
    // Scales the axis to the values (all, or those in view) with a tenth of the span as margin.
    void AutoScale(bool InView, bool Inverted);
    // The button on the right tool panel, or none while the panel is off.
    TSpeedButton* AxisButton(TAxisButton Which) const { return FAxisButtons[static_cast<int>(Which)]; }

    double DefaultMin = 0;  // the range that the Default button applies
    double DefaultMax = 0;
    int32_t Decimals = 0;  // for the viewer's read-out and export; the chart does not use it

private:
    friend class TECMStripChart;
    friend class TESCYAxis;

    void CreateAxisButtons(QWidget& Panel);
    void AxisButtonClick(TSpeedButton& Sender);
    void FreeAxisButtons();
    // The panel that held the buttons has gone, and the buttons with it.
    void ForgetAxisButtons() { FAxisButtons.fill(nullptr); }
    // Places the axis buttons beside the channel; PanelTop is the right panel's top row.
    void PlaceAxisButtons(int32_t PanelTop);

    TECMStripChart& FChart;
    double FScale = 1.0;
    size_t FCacheSlot = SIZE_MAX;  // the channel's place in the chart's cache, set by its rebuild
    QPen FPen;
    TRect FRect;
    TESCYAxis FAxis;
    std::array<TSpeedButton*, kAxisButtonCount> FAxisButtons{};
    TSingleDynArray FValues;
    TChannelHighlights FHighlights;
    std::vector<std::pair<int32_t, int32_t>> FHighlightSpans;
};

}  // namespace zkt
