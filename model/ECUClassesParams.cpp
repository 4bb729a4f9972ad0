// Parameter values of TController: base values, unit conversion and display text.

#include <cmath>
#include <cstdio>
#include <limits>

#include "ECUClasses.h"
#include "UlmSensors.h"

namespace zkt {

namespace {

// NaN is the "no value now" answer: ParamValue returns it on any failure, and BaseValue yields it
// with status Ok for a parameter that needs the logger's configuration.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kCountsPerVolt = 204.8;  // 1024 counts over 5 V
constexpr double kMetresPerMile = 1609.344;
constexpr int kSignificantDigits = 7;

bool IsTravel(uint8_t param) { return param == epFrontTravel || param == epRearTravel; }

}  // namespace

// Looks the parameter up in a slot table. A parameter at or beyond kEcuParamCount, or with slot
// -1, has no sensor and gives nullptr; an empty slot also gives nullptr.
TSensor* TController::SensorOfParam(uint8_t param) const
{
    // Slot of each parameter's sensor; -1: none.
    // clang-format off
    static constexpr int8_t kParamSlot[kEcuParamCount] = {-1, -1, -1, -1, -1, -1, slotFrontTravel, slotRearTravel,
                                                          slotBattery, slotInternalTemp, -1, slotAccel0, slotAccel1,
                                                          slotAccel2};
    // clang-format on
    if (param >= kEcuParamCount || kParamSlot[param] < 0)
        return nullptr;
    return Sensors[kParamSlot[param]].get();
}

// Each of the three accelerometer inputs adds its raw reading, less its zero for this axis, times
// its normalised gain for this axis. For example, raw 600, offset 512 and gain 0.01 add 0.88. An
// empty slot fails as UndefinedParam before any channel is checked.
[[gnu::always_inline]] inline TParamStatus TController::AccelValue(int axis, float& value) const
{
    const TEcuAnInput* inputs = Inputs.data();
    const size_t count = Inputs.size();
    float sum = 0;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const TSensor* sensor = Sensors[k].get();
        if (sensor == nullptr)
            return TParamStatus::UndefinedParam;
        if (!ChannelIn(*sensor, count))
            return TParamStatus::UndefinedChannel;
        sum += (inputs[sensor->Channel].Raw - AccelOffset[axis][k]) * AccelGain[axis][k];
    }
    value = sum;
    return TParamStatus::Ok;
}

// With no device model (ModelFactor 0) nothing is defined, not even epNone. The parameters in the
// switch need no slot sensor; the rest go through SensorOfParam.
[[gnu::always_inline]] inline TParamStatus TController::BaseValue(uint8_t param, float& value) const
{
    if (ModelFactor == 0)
        return TParamStatus::UndefinedParam;
    switch (param) {
    case epNone: value = 0; return TParamStatus::Ok;
    case epFrontAccel: return AccelValue(1, value);
    case epLateralAccel: return AccelValue(2, value);
    case epVerticalAccel: return AccelValue(0, value);
    case epFrontSpeed: value = FrontSpeed; return TParamStatus::Ok;
    case epRearSpeed: value = RearSpeed; return TParamStatus::Ok;
    case epLoggingStatus: value = Live.LoggingState; return TParamStatus::Ok;
    default: break;
    }
    const TSensor* sensor = SensorOfParam(param);
    if (sensor == nullptr)
        return TParamStatus::UndefinedParam;
    // Travel and the accelerometer inputs mean nothing until the configuration is the logger's.
    if (!ConfigValid && param != epBatteryVolt && param != epAmbiantTemp) {
        // Status Ok with NaN lets callers show "no value" instead of failing.
        value = kNaN;
        return TParamStatus::Ok;
    }
    return sensor->TryGetValue(value) ? TParamStatus::Ok : TParamStatus::UndefinedChannel;
}

TParamStatus TController::TryGetParamValue(uint8_t param, float& value) const { return BaseValue(param, value); }

float TController::GetParamValue(uint8_t param) const
{
    float value = kNaN;
    switch (TryGetParamValue(param, value)) {
    case TParamStatus::Ok: return value;
    case TParamStatus::UndefinedParam: throw EUndefinedParam("Undefined parameter");
    case TParamStatus::UndefinedChannel: throw EUndefinedParam("Undefined channel");
    }
    return value;
}

// A sensor whose channel lies outside the channel table defines nothing.
bool TController::ParamDefined(uint8_t param) const
{
    // For a parameter with a sensor, only its channel decides; ModelFactor and ConfigValid play no
    // part. The others are defined when BaseValue succeeds.
    if (const TSensor* sensor = SensorOfParam(param))
        return sensor->ChannelDefined();
    float value;
    return TryGetParamValue(param, value) == TParamStatus::Ok;
}

bool TController::RawVoltage(uint8_t param, float& volts) const
{
    const TSensor* sensor = SensorOfParam(param);
    if (sensor == nullptr || !ChannelIn(*sensor, Inputs.size()))
        return false;
    // Reads the channel's raw counts whatever the sensor's law. For example, raw 512 gives 512 /
    // 204.8 = 2.5 V.
    volts = static_cast<float>(Inputs[sensor->Channel].Raw / kCountsPerVolt);
    return true;
}

[[gnu::always_inline]] inline bool TController::ConvertToUnit(uint8_t param, uint8_t unitCode, float& value)
{
    // The value arrives in base units. Fahrenheit, bar and psi apply to any parameter. Mph, mm, cm
    // and inch change only speed or travel and pass others through. A known unit without a case
    // leaves the value as it is.
    const bool travel = IsTravel(param);
    const bool speed = param == epFrontSpeed || param == epRearSpeed;
    const double v = value;
    const double circumference = param == epFrontSpeed  ? Config.FrontCircumference
                                 : param == epRearSpeed ? Config.RearCircumference
                                                        : 0.0;
    double result = v;
    switch (unitCode) {
    case euTravelPercent:
        if (travel) {
            const double length = param == epFrontTravel ? Config.FrontTravel : Config.RearTravel;
            if (length == 0)
                return false;
            // For example, 0.05 m of travel over a travel length of 0.2 m gives 25.
            result = v / length * 100;
        } else if (param == epBatteryVolt) {
            // A battery percentage becomes the mapped charge fraction, not a percentage.
            result = BatteryCapacity(value);
        }
        break;
    case euFahrenheit: result = 1.8 * v + 32; break;
    case euBarG: result = v - 1.0; break;
    case euPsi: result = v * 14.5; break;
    case euPsiG: result = (v - 1.0) * 14.5; break;
    case euMps: result = v * circumference; break;
    // For example, 10 turns per second on a 2 m circumference gives 20 m/s, which is 72 km/h.
    case euKmh: result = v * circumference * 3.6; break;
    case euMph: result = speed ? v * circumference * 3600 / kMetresPerMile : v; break;
    case euMm: result = travel ? v * 1000 : v; break;
    case euCm: result = travel ? v * 100 : v; break;
    case euInch: result = travel ? v * 100 / 2.54 : v; break;
    default:
        if (unitCode >= kEcuUnitCount)
            return false;
        break;
    }
    value = static_cast<float>(result);
    return true;
}

float TController::ParamValue(uint8_t param, uint8_t unitCode)
{
    float value = kNaN;
    // epNone skips conversion. With no device model the value stays NaN.
    if (param == epNone) {
        BaseValue(param, value);
        return value;
    }
    // Raw volts bypass BaseValue, so they are available before the configuration is the logger's.
    if (unitCode == euRawVolt) {
        float volts;
        return RawVoltage(param, volts) ? volts : kNaN;
    }
    if (BaseValue(param, value) != TParamStatus::Ok)
        return kNaN;
    // A NaN from the ConfigValid gate is returned as it is, without conversion.
    if (!std::isnan(value) && !ConvertToUnit(param, unitCode, value))
        return kNaN;
    return value;
}

void TController::ParamText(uint8_t param, uint8_t unitCode, std::string& text)
{
    text.clear();
    if (param == epNone)
        return;
    // A known state shows its name; any other state shows its number.
    if (param == epLoggingStatus) {
        const auto state = static_cast<uint8_t>(Live.LoggingState);
        text = state < LoggingStateNames.size() ? std::string(LoggingStateNames[state]) : std::to_string(state);
        return;
    }
    float value = kNaN;
    if (unitCode == euRawVolt) {
        text = RawVoltage(param, value) ? FormatFixed(value, EcuUnits[euRawVolt].Decimals, kSignificantDigits) + " V"
                                        : "Not defined";
        return;
    }
    if (TryGetParamValue(param, value) != TParamStatus::Ok) {
        text = "NaN";
        return;
    }
    // A value that is missing for now gives empty text; only a failure gives "NaN".
    if (std::isnan(value))
        return;
    if (unitCode >= kEcuUnitCount) {
        text = "NaN";
        return;
    }
    // Here the percentage of the battery stays volts: the charge fraction is for ParamValue only.
    if ((unitCode != euTravelPercent || IsTravel(param)) && !ConvertToUnit(param, unitCode, value)) {
        text = "NaN";
        return;
    }
    const TEcuUnitDescr& unit = EcuUnits[unitCode];
    text = FormatFixed(value, unit.Decimals, kSignificantDigits);
    text += unit.Text;
}

float TController::BatteryCapacity(float volts)
{
    // The mapper is made on the first call and kept in CapacityMapper. Only its MapValue is used.
    if (!CapacityMapper)
        CapacityMapper = CreateSensorByName(this, "BatCapacity", 0, 0.0f);
    return CapacityMapper->MapValue(volts);
}

}  // namespace zkt
