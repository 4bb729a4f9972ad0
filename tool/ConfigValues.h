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

// What the dialog's controls hold. Whole numbers are the controls' values; a loaded value may lie
// outside a control's range. A travel keeps the fraction it was loaded with (150.5 mm) while its
// edit shows it rounded, so that it is written back as it was.
struct TConfigValues {
    int NFront = 8;            // sensor teeth per wheel turn
    int NRear = 8;
    int FrontDiameter = 26;    // inches
    int RearDiameter = 26;
    double FrontTravel = 254;  // millimetres
    double RearTravel = 150;
    uint16_t FrontFullRaw = 0;  // raw travel reading at full extension
    uint16_t RearFullRaw = 0;
    float AccelCal[3][6]{};     // [accelerometer input][position] raw readings
    bool Rollover = false;      // overwrite older data when the memory is full
    bool AutoStartStop = false;
    int StalledTime = 1;        // minutes without movement before logging stops
    int DataRate = 0;           // index into kDataRatesHz; -1: none selected
};

// Both records as the dialog saves them.
struct TConfigRecords {
    TConfigRecord Config;
    TLogSetup LogSetup;
};

// The controls' values for a configuration record and logging set-up. A sample period of 0 gives
// 0 minutes and no data rate; a value without a whole number (a damaged record) gives 0.
TConfigValues LoadConfigValues(const TConfigRecord& config, const TLogSetup& setup);

// Both records for the controls' values. held is the logging set-up the controller holds: its
// Reserved byte is kept. EConfigRange when the stall samples, the five-second count or a speed
// constant does not fit its 16-bit field.
TConfigRecords SaveConfigValues(const TConfigValues& values, const TLogSetup& held);

// The whole number an edit shows for a value; 0 when the value has none (a damaged record).
int ShownValue(double value);

// A raw travel reading as the percentage of travel left at that position: 957 gives "6.5%".
std::string OffsetText(uint16_t raw);

}  // namespace zkt
