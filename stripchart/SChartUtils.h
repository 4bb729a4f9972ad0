#pragma once
// Helper types of the strip chart and the routines that make its time axis readable.
// Window-free: the viewer's labels, histogram and export format times with them too.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BulkMemory.h"

namespace zkt {

// One pixel column of one channel in the chart's column cache. Rows count downwards from the
// channel's top edge; Top <= Bottom, equal when every sample of the column falls on one row.
struct TYPixPair {
    int16_t Bottom;  // largest row reached: the row of the lowest value
    int16_t Top;     // smallest row reached: the row of the highest value
};
// Every rebuild writes the columns it uses, so growing the cache fills nothing.
using TYPixArray = TBulkArray<TYPixPair>;
using TIntegerDynArray = TBulkArray<int32_t>;
// A shown record's times (seconds) and one channel's values: each is written whole before it is
// read, so growing one fills nothing either.
using TDoubleDynArray = TBulkArray<double>;
using TSingleDynArray = TBulkArray<float>;

// A span of samples that a channel highlights; colours are 0x00BBGGRR.
struct TChannelHighlight {
    int32_t StartIndex;  // first sample of the span
    int32_t EndIndex;    // last sample of the span (inclusive)
    uint32_t PenColor;
    uint32_t BrushColor;
};
// Ordered by position: painting stops at the first span right of the damaged area.
using TChannelHighlights = std::vector<TChannelHighlight>;

// Seconds as hours, minutes and seconds. Level >= 0: minutes always, seconds with Level
// decimals; -1: minutes always, no seconds; <= -2: minutes only when not zero, no seconds.
// The hour part appears once the time reaches an hour. A negative time has one leading minus.
std::string FormatTimeSpan(int32_t Level, double Seconds);

// Decimals that a positive step such as 0.02 needs to print exactly (2); at most 15.
int32_t DecimalsOf(double Step);

// Fixed-point text of Value with Decimals decimals and the program's decimal separator.
std::string FixedText(double Value, int32_t Decimals);

// The first step m * 10^k (m one of 1, 2, 5) that Accept takes, k rising from the integer part
// of log10(X) - 1.5. X must be positive and finite, and Accept must take some step.
double FirstOneTwoFiveStep(double X, const std::function<bool(double)>& Accept);

// The first of 1, 2, 5, 10, 20, 30 greater than N; 60 from 30 on.
int32_t NiceStep(int32_t N);

// A readable time step not below X seconds: 1-2-5 series below 20 s, 30 s, whole minutes in
// the NiceStep series up to an hour, then 1-2-5 hours. X must be positive and finite; any
// other X is given back unchanged.
double NiceTimeStep(double X);

}  // namespace zkt
