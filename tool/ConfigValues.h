#pragma once
// The arithmetic of the hardware configuration dialog, without the dialog: the logger's
// configuration record and logging set-up in the dialog's physical terms (inches, teeth,
// millimetres, minutes, hertz) and back.

#include <array>
#include <cstdint>
#include <string>

#include "ECUTypes.h"

namespace zkt {

// A computed field does not fit its place in the logger's records; the text names the field,
// its value and its limit.
class EConfigRange : public Exception {
public:
    using Exception::Exception;
};

// The data rates the dialog offers, in the order of its items.
constexpr std::array<int, 4> kDataRatesHz = {50, 100, 200, 500};
// The sample period written when no data rate is selected, in microseconds.
constexpr uint32_t kNoRateSamplePeriod = 100000;

// What the dialog's controls show. Whole numbers are the controls' values; a loaded value may lie
// outside a control's range.
struct TConfigValues {
    int NFront = 8;  // sensor teeth per wheel turn
    int NRear = 8;
    int FrontDiameter = 26;  // inches
    int RearDiameter = 26;
    int FrontTravel = 254;  // millimetres
    int RearTravel = 150;
    uint16_t FrontFullRaw = 0;  // raw travel reading at full extension
    uint16_t RearFullRaw = 0;
    float AccelCal[3][6]{};  // [accelerometer input][position] raw readings
    bool Rollover = false;   // overwrite older data when the memory is full
    bool AutoStartStop = false;
    int StalledTime = 1;  // minutes without movement before logging stops
    int DataRate = 0;     // index into kDataRatesHz; -1: none selected
};

// Both records as the dialog saves them.
struct TConfigRecords {
    TConfigRecord Config;
    TLogSetup LogSetup;
};

// The controls' values for a configuration record and logging set-up. A sample period of 0 gives
// 0 minutes and no data rate; a value without a whole number (a damaged record) gives 0.
TConfigValues LoadConfigValues(const TConfigRecord& config, const TLogSetup& setup);

// Both records for the controls' values. held are the records the controller holds, which the
// controls show rounded: a wheel size or travel still shown as held is written back as held (2.0 m
// shown as 23 inches, 150.5 mm shown as 150), a speed constant is worked out again only when its
// wheel's size or teeth or the timer unit changes, and the set-up's Reserved byte is kept.
// EConfigRange when the stall samples, the five-second count or a speed constant to be worked out
// does not fit its 16-bit field.
TConfigRecords SaveConfigValues(const TConfigValues& values, const TConfigRecords& held);

// A raw travel reading as the percentage of travel left at that position: 957 gives "6.5%".
std::string OffsetText(uint16_t raw);

}  // namespace zkt
