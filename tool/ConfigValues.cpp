#include "ConfigValues.h"

#include <cmath>
#include <limits>

namespace zkt {

namespace {

// The dialog's constants, in extended precision like the sums they enter.
constexpr long double kPi = 3.1416L;
constexpr long double kInch = 0.0254L;           // metres
constexpr long double kKmhPerMps = 5.0L / 18.0L;  // 1 km/h in m/s
constexpr uint16_t kSpeedScale = 100;            // microseconds per pulse-timer unit
constexpr uint32_t kSamplePeriods[] = {20000, 10000, 5000, 2000};  // microseconds, per data rate

// Flags of TLogSetup.
constexpr uint8_t kFlagSaved = 1;
constexpr uint8_t kFlagRollover = 2;
constexpr uint8_t kFlagAutoStartStop = 4;

// The whole number an edit shows for an extended-precision sum.
int Whole(long double value)
{
    return ShownValue(static_cast<double>(value));
}

int DiameterOf(float circumference, float radiusOffset)
{
    return Whole((circumference / kPi - 2 * static_cast<long double>(radiusOffset)) / kInch);
}

// The value rounded into a 16-bit field of the logging set-up, or EConfigRange naming the field.
uint16_t Fit16(long double value, const char* field, const char* advice)
{
    constexpr long double kLimit = std::numeric_limits<uint16_t>::max();
    const long double rounded = std::nearbyint(value);
    if (rounded >= 0 && rounded <= kLimit)
        return static_cast<uint16_t>(rounded);
    const std::string range = "its range of 0 to 65535: " + std::string(advice) + ".";
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15L)
        throw EConfigRange(std::string("The logger's ") + field + " has no value in " + range);
    throw EConfigRange(std::string("The logger's ") + field + " would be "
                       + std::to_string(static_cast<long long>(rounded)) + ", outside " + range);
}

uint16_t SpeedConst(float circumference, uint8_t teeth, const char* field, const char* advice)
{
    return Fit16(circumference / (teeth * kKmhPerMps * kSpeedScale / 1000000), field, advice);
}

}  // namespace

TConfigValues LoadConfigValues(const TConfigRecord& config, const TLogSetup& setup)
{
    TConfigValues values;
    values.NFront = config.FrontTeeth;
    values.NRear = config.RearTeeth;
    values.FrontDiameter = DiameterOf(config.FrontCircumference, config.FrontRadiusOffset);
    values.RearDiameter = DiameterOf(config.RearCircumference, config.RearRadiusOffset);
    // Exact in double: dividing by 1000 again gives back the record's own value.
    values.FrontTravel = config.FrontTravel * 1000.0;
    values.RearTravel = config.RearTravel * 1000.0;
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

TConfigRecords SaveConfigValues(const TConfigValues& values, const TLogSetup& held)
{
    TConfigRecords records{};
    TConfigRecord& config = records.Config;
    config.FrontTeeth = static_cast<uint8_t>(values.NFront);
    config.RearTeeth = static_cast<uint8_t>(values.NRear);
    config.FrontCircumference = static_cast<float>((values.FrontDiameter + 2) * kPi * kInch);
    config.RearCircumference = static_cast<float>((values.RearDiameter + 2) * kPi * kInch);
    // One inch: the load subtracts it twice from the diameter the circumference gives.
    config.FrontRadiusOffset = static_cast<float>(kInch);
    config.RearRadiusOffset = static_cast<float>(kInch);
    config.FrontTravel = static_cast<float>(values.FrontTravel / 1000.0L);
    config.RearTravel = static_cast<float>(values.RearTravel / 1000.0L);
    config.FrontZeroRaw = values.FrontFullRaw;
    config.RearZeroRaw = values.RearFullRaw;
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 6; ++p)
            config.AccelCal[k][p] = values.AccelCal[k][p];

    TLogSetup& setup = records.LogSetup;
    setup = held;
    setup.SpeedScale = kSpeedScale;
    const bool rated = values.DataRate >= 0 && values.DataRate < static_cast<int>(kDataRatesHz.size());
    setup.SamplePeriod = rated ? kSamplePeriods[values.DataRate] : kNoRateSamplePeriod;
    setup.Flags = kFlagSaved | (values.Rollover ? kFlagRollover : 0) | (values.AutoStartStop ? kFlagAutoStartStop : 0);
    setup.StallSamples = Fit16(values.StalledTime * 60 * 1000000.0L / setup.SamplePeriod, "stall samples",
                               "choose a shorter stall time or a lower data rate");
    setup.FiveSecondCount = Fit16(5000000.0L / setup.SamplePeriod, "five-second count", "choose a lower data rate");
    setup.FrontSpeedConst = SpeedConst(config.FrontCircumference, config.FrontTeeth, "front speed constant",
                                       "choose more teeth or a smaller front wheel");
    setup.RearSpeedConst = SpeedConst(config.RearCircumference, config.RearTeeth, "rear speed constant",
                                      "choose more teeth or a smaller rear wheel");
    return records;
}

int ShownValue(double value)
{
    return TryRound32(value).value_or(0);
}

std::string OffsetText(uint16_t raw)
{
    return FormatFixed((1024 - raw) * 100 / 1024.0, 1, 4) + "%";
}

}  // namespace zkt
