#include "ConfigValues.h"

#include <cmath>
#include <limits>
#include <string>

namespace zkt {

namespace {

// The dialog's constants, in extended precision like the sums they enter.
constexpr long double kPi = 3.1416L;
constexpr long double kInch = 0.0254L;                             // metres
constexpr long double kKmhPerMps = 5.0L / 18.0L;                   // 1 km/h in m/s
constexpr uint16_t kSpeedScale = 100;                              // microseconds per pulse-timer unit
constexpr uint32_t kSamplePeriods[] = {20000, 10000, 5000, 2000};  // microseconds, per data rate

// Flags of TLogSetup.
constexpr uint8_t kFlagSaved = 1;
constexpr uint8_t kFlagRollover = 2;
constexpr uint8_t kFlagAutoStartStop = 4;

// The whole number an edit shows for a value; 0 when the value has none (a damaged record).
int Whole(long double value) { return TryRound32(static_cast<double>(value)).value_or(0); }

int DiameterOf(float circumference, float radiusOffset)
{
    return Whole((circumference / kPi - 2 * static_cast<long double>(radiusOffset)) / kInch);
}

int MillimetresOf(float travel) { return Whole(travel * 1000.0L); }

// The travel in metres for the whole millimetres shown: the held travel while it is shown, as
// whole millimetres would round it.
float SavedTravel(int millimetres, float held)
{
    return millimetres == MillimetresOf(held) ? held : static_cast<float>(millimetres / 1000.0L);
}

// The value rounded into a 16-bit field of the logging set-up, or EConfigRange naming the field.
uint16_t Fit16(long double value, const std::string& field, const std::string& advice)
{
    constexpr long double kLimit = std::numeric_limits<uint16_t>::max();
    const long double rounded = std::nearbyint(value);
    if (rounded >= 0 && rounded <= kLimit)
        return static_cast<uint16_t>(rounded);
    const std::string range = "its range of 0 to 65535: " + advice + ".";
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15L)
        throw EConfigRange("The logger's " + field + " has no value in " + range);
    throw EConfigRange("The logger's " + field + " would be " + std::to_string(static_cast<long long>(rounded))
                       + ", outside " + range);
}

// One wheel's fields of both records.
struct TWheel {
    uint8_t Teeth;
    float Circumference;  // metres
    float RadiusOffset;   // metres
    uint16_t SpeedConst;  // km/h times pulse-timer units per tooth
};

// The wheel for the diameter and teeth shown, from the wheel as held. A diameter still shown as
// held keeps the held size, as whole inches would round it; the speed constant is worked out
// again, from the size kept, only when the size, the teeth or the timer unit changed. A damaged
// size gives no constant: then the size shown takes its place.
TWheel SavedWheel(int diameter, int teeth, const TWheel& held, bool timerUnitChanged, const char* side)
{
    TWheel wheel = held;
    wheel.Teeth = static_cast<uint8_t>(teeth);
    const bool sizeChanged = diameter != DiameterOf(held.Circumference, held.RadiusOffset);
    const bool constChanged = sizeChanged || wheel.Teeth != held.Teeth || timerUnitChanged;
    const bool sizeDamaged = !(std::isfinite(held.Circumference) && held.Circumference > 0);
    if (sizeChanged || (constChanged && sizeDamaged)) {
        wheel.Circumference = static_cast<float>((diameter + 2) * kPi * kInch);
        // One inch: the load subtracts it twice from the diameter the circumference gives.
        wheel.RadiusOffset = static_cast<float>(kInch);
    }
    if (constChanged)
        wheel.SpeedConst = Fit16(wheel.Circumference / (wheel.Teeth * kKmhPerMps * kSpeedScale / 1000000),
                                 side + std::string(" speed constant"),
                                 "choose more teeth or a smaller " + std::string(side) + " wheel");
    return wheel;
}

}  // namespace

TConfigValues LoadConfigValues(const TConfigRecord& config, const TLogSetup& setup)
{
    TConfigValues values;
    values.NFront = config.FrontTeeth;
    values.NRear = config.RearTeeth;
    values.FrontDiameter = DiameterOf(config.FrontCircumference, config.FrontRadiusOffset);
    values.RearDiameter = DiameterOf(config.RearCircumference, config.RearRadiusOffset);
    values.FrontTravel = MillimetresOf(config.FrontTravel);
    values.RearTravel = MillimetresOf(config.RearTravel);
    values.FrontFullRaw = config.FrontZeroRaw;
    values.RearFullRaw = config.RearZeroRaw;
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 6; ++p)
            values.AccelCal[k][p] = config.AccelCal[k][p];
    values.Rollover = (setup.Flags & kFlagRollover) != 0;
    values.AutoStartStop = (setup.Flags & kFlagAutoStartStop) != 0;

    int rate = 0;
    values.StalledTime = 0;
    if (setup.SamplePeriod != 0) {
        values.StalledTime = Whole(setup.StallSamples / 1000000.0L * setup.SamplePeriod / 60);
        rate = Whole(1000000.0L / setup.SamplePeriod);
    }
    values.DataRate = -1;
    for (size_t i = 0; i < kDataRatesHz.size(); ++i)
        if (kDataRatesHz[i] == rate)
            values.DataRate = static_cast<int>(i);
    return values;
}

TConfigRecords SaveConfigValues(const TConfigValues& values, const TConfigRecords& held)
{
    TConfigRecords records{};
    TConfigRecord& config = records.Config;
    config.FrontTravel = SavedTravel(values.FrontTravel, held.Config.FrontTravel);
    config.RearTravel = SavedTravel(values.RearTravel, held.Config.RearTravel);
    config.FrontZeroRaw = values.FrontFullRaw;
    config.RearZeroRaw = values.RearFullRaw;
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 6; ++p)
            config.AccelCal[k][p] = values.AccelCal[k][p];

    TLogSetup& setup = records.LogSetup;
    setup = held.LogSetup;
    setup.SpeedScale = kSpeedScale;
    const bool rated = values.DataRate >= 0 && values.DataRate < static_cast<int>(kDataRatesHz.size());
    setup.SamplePeriod = rated ? kSamplePeriods[values.DataRate] : kNoRateSamplePeriod;
    setup.Flags = kFlagSaved | (values.Rollover ? kFlagRollover : 0) | (values.AutoStartStop ? kFlagAutoStartStop : 0);
    setup.StallSamples = Fit16(values.StalledTime * 60 * 1000000.0L / setup.SamplePeriod, "stall samples",
                               "choose a shorter stall time or a lower data rate");
    setup.FiveSecondCount = Fit16(5000000.0L / setup.SamplePeriod, "five-second count", "choose a lower data rate");

    const bool timerUnitChanged = held.LogSetup.SpeedScale != kSpeedScale;
    const TConfigRecord& was = held.Config;
    const TWheel front =
        SavedWheel(values.FrontDiameter, values.NFront,
                   {was.FrontTeeth, was.FrontCircumference, was.FrontRadiusOffset, held.LogSetup.FrontSpeedConst},
                   timerUnitChanged, "front");
    const TWheel rear =
        SavedWheel(values.RearDiameter, values.NRear,
                   {was.RearTeeth, was.RearCircumference, was.RearRadiusOffset, held.LogSetup.RearSpeedConst},
                   timerUnitChanged, "rear");
    config.FrontTeeth = front.Teeth;
    config.RearTeeth = rear.Teeth;
    config.FrontCircumference = front.Circumference;
    config.RearCircumference = rear.Circumference;
    config.FrontRadiusOffset = front.RadiusOffset;
    config.RearRadiusOffset = rear.RadiusOffset;
    setup.FrontSpeedConst = front.SpeedConst;
    setup.RearSpeedConst = rear.SpeedConst;
    return records;
}

std::string OffsetText(uint16_t raw) { return FormatFixed((1024 - raw) * 100 / 1024.0, 1, 4) + "%"; }

}  // namespace zkt
