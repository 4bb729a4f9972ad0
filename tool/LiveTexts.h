#pragma once
// The texts and gauge positions of the main window's live display, worked out from the
// controller's values without any window.

#include <cstdint>
#include <string>

#include "ECUTypes.h"

namespace zkt {

// Remaining battery time for a charge in percent, assuming a full battery lasts 10 hours:
// half hours above 1.4 hours ("1.5 hour"), else 5-minute steps above 10 minutes ("85 min."),
// else minutes.
std::string FormatBatteryTime(float percent);

// The battery bar's position for a charge given as a fraction of full: 0..100; a missing value
// gives 0.
int BatteryPercent(float fraction);

// A travel gauge's position for a travel in percent: 100 minus the travel, limited to 0..100;
// 0 when the travel has no value.
int TravelGaugePosition(float travelPercent);

// The travel percentage text, "35 %"; a missing value shows as "- %".
std::string TravelPercentText(float travelPercent);

// The memory text: " 50% full, 15 min. remaining". capacity: bytes of log memory, 0 when not
// known (then no figure is given); samplePeriod in microseconds.
std::string LoggerMemoryText(uint32_t capacity, const TLiveBlock& live, uint32_t samplePeriod);

// The recorded tick of a live sample: the milliseconds since the time base (a 32-bit tick
// difference, so a wrap does no harm) in tenths of a second, halves to even.
uint32_t RecordTick(uint32_t now, uint32_t recordStart);

}  // namespace zkt
