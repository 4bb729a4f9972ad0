#pragma once
// The strip chart side of the run display: channels that match the chart layout, and a
// computed range put into them.

#include "AnalysisConfig.h"
#include "ECMSChart.h"
#include "LogFile.h"
#include "RunDisplay.h"

namespace zkt {

// Channel captions, ranges and decimals from the layout, one channel per entry; the time scale
// goes back to 0.1 seconds per pixel.
void RebuildChannels(TECMStripChart& chart, const TDisplayArray& layout);

// Gives a channel the caption, default range and decimals of its layout entry.
void SetUpChannel(TStripChannel& channel, const TDisplayItem& item);

// The caption of a layout entry's channel: "name (unit)".
std::string ChannelCaption(const TDisplayItem& item);

// Fills the chart (inside the caller's update bracket) with the range's times and values (both
// taken over, without the chart sizing arrays of its own), the event highlights of each channel's parameter, a time
// scale that fits the whole range into the plot, and each channel's autoscale (travel upside down when the suspension
// is inverted).
void ShowRunInChart(TECMStripChart& chart, TRunView& view, const TDisplayArray& layout, const TAnalysisConfig& config);

// ShowRun's computation and chart together (inside the caller's update bracket): the range that
// code names is computed in the memory of the chart's present record and of view's arrays, so a
// range of the same size allocates nothing and the old arrays are never held beside the new
// ones; then it is shown as ShowRunInChart does. view keeps the speeds, velocities and events.
void ShowRangeInChart(TECMStripChart& chart, const TDataLogStore& store, TController& controller,
                      const TDisplayArray& layout, const TAnalysisConfig& config, int32_t code, TRunView& view);

// Gives one channel new values with its parameter's default range and highlights, unscaled.
void ShowChannelValues(TECMStripChart& chart, int32_t index, TSingleDynArray values, const TDisplayItem& item,
                       const TEventArray* events);

}  // namespace zkt
