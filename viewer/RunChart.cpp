/*
 * Fills strip-chart channels from chart-layout entries and computed run data. Each channel's
 * caption is "name (unit)", its default range comes from the parameter table, and its decimals
 * come from the unit table. The channels must match the layout entry for entry, which
 * RebuildChannels sets up. ShowRangeInChart gives the chart's arrays back to the view, recomputes
 * the range into them, and moves them back into the chart.
 */
#include "RunChart.h"

namespace zkt {

namespace {

void SetDefaultRange(TStripChannel& channel, const TDisplayItem& item)
{
    const TEcuParamDescr& param = EcuParams[item.Param];
    channel.DefaultMin = param.Min;
    channel.DefaultMax = param.Max;
    channel.Axis().SetRange(param.Min, param.Max, 0);
}

// A null event array gives empty highlights.
TChannelHighlights HighlightsOf(const TEventArray* events)
{
    return events ? EventHighlights(*events) : TChannelHighlights{};
}

}  // namespace

std::string ChannelCaption(const TDisplayItem& item)
{
    return std::string(EcuParams[item.Param].Name) + " (" + std::string(EcuUnits[item.UnitCode].Text) + ")";
}

void SetUpChannel(TStripChannel& channel, const TDisplayItem& item)
{
    SetDefaultRange(channel, item);
    channel.SetCaption(ChannelCaption(item));
    channel.Decimals = EcuUnits[item.UnitCode].Decimals;
}

void RebuildChannels(TECMStripChart& chart, const TDisplayArray& layout)
{
    const TChartUpdate update(chart);
    // When there are too many channels, they are deleted from the front. Example: six channels and
    // a four-entry layout lose channels 0 and 1. Every remaining channel is set up again below, so
    // which ones go does not matter.
    while (chart.ChannelCount() < static_cast<int32_t>(layout.size()))
        chart.AddChannel();
    while (chart.ChannelCount() > static_cast<int32_t>(layout.size()))
        chart.DeleteChannel(0);
    chart.SetXScale(0.1);
    for (size_t i = 0; i < layout.size(); ++i)
        SetUpChannel(*chart.Channels(static_cast<int32_t>(i)), layout[i]);
}

void ShowRunInChart(TECMStripChart& chart, TRunView& view, const TDisplayArray& layout, const TAnalysisConfig& config)
{
    // The last time is read before the move empties view.X. Times start at 0, so it is the span of
    // the range.
    const double last = view.X.empty() ? 0.0 : view.X.back();
    // The chart keeps the times and values; the view's arrays are empty after.
    chart.SetData(std::move(view.X), std::move(view.Values));
    // Clearing makes the moved-from vectors empty for certain, rather than merely valid.
    view.X.clear();
    view.Values.clear();
    // The whole range fills the plot; a plot without width keeps its scale.
    if (chart.ChannelCount() > 0 && chart.Channels(0)->Width() > 0)
        chart.SetXScale(last / chart.Channels(0)->Width());
    for (int32_t c = 0; c < chart.ChannelCount(); ++c) {
        TStripChannel& channel = *chart.Channels(c);
        // Channel c shows layout entry c, so the layout must have at least as many entries as the
        // chart has channels.
        const uint8_t param = layout[static_cast<size_t>(c)].Param;
        channel.SetHighlights(HighlightsOf(EventsOfParam(view.Events, param)));
        const bool travel = param == epFrontTravel || param == epRearTravel;
        // The second argument is true only for a travel channel when the suspension is configured
        // as inverted.
        channel.AutoScale(false, travel && config.InvertedSuspension);
    }
}

void ShowRangeInChart(TECMStripChart& chart, const TDataLogStore& store, TController& controller,
                      const TDisplayArray& layout, const TAnalysisConfig& config, int32_t code, TRunView& view)
{
    // This gives the chart's present arrays to the view, so that ComputeRun fills them in place.
    chart.TakeData(view.X, view.Values);
    ComputeRun(store, controller, layout, config, code, view);
    ShowRunInChart(chart, view, layout, config);
}

void ShowChannelValues(TECMStripChart& chart, int32_t index, TSingleDynArray values, const TDisplayItem& item,
                       const TEventArray* events)
{
    const TChartUpdate update(chart);
    TStripChannel& channel = *chart.Channels(index);
    channel.SetValues(std::move(values));
    SetDefaultRange(channel, item);
    channel.SetHighlights(HighlightsOf(events));
}

}  // namespace zkt
