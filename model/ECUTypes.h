#pragma once
// The fixed vocabulary of the logger family: parameters, units, slot and state names, the
// per-model tables, and the records exchanged with the logger and stored in files.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

namespace zkt {

// A parameter the controller cannot give ("Undefined parameter") or a sensor whose channel lies
// outside the channel table ("Undefined channel").
class EUndefinedParam : public ERangeError {
public:
    using ERangeError::ERangeError;
};

struct TEcuParamDescr {
    std::string_view Name;
    uint32_t Units;  // bit u set when unit code u suits the parameter
    float Min;       // default value-axis range of a chart channel
    float Max;
    uint8_t Listed;  // 1 when the viewer's parameter menu offers it
};

struct TEcuUnitDescr {
    std::string_view Text;  // appended to formatted values; Windows-1252
    int16_t Decimals;
};

struct TOutputData {
    std::string Name;
    std::string Pin;   // connector pin label
    int32_t Kind;      // 1 high-side, 0 low-side
    int32_t Pwm;       // non-zero: can be driven by pulse-width modulation
    int32_t Function;  // -1, or the index of the output whose PWM channel this one shares
};
using TOutputDatas = std::vector<TOutputData>;

// Parameter indexes.
enum : uint8_t {
    epNone = 0,
    epFrontAccel = 1,
    epLateralAccel = 2,
    epVerticalAccel = 3,
    epFrontSpeed = 4,
    epRearSpeed = 5,
    epFrontTravel = 6,
    epRearTravel = 7,
    epBatteryVolt = 8,
    epAmbiantTemp = 9,
    epLoggingStatus = 10,
    epXAccel = 11,
    epYAccel = 12,
    epZAccel = 13,
};
constexpr int kEcuParamCount = 14;

// Unit codes.
enum : uint8_t {
    euRawVolt = 0,
    euG = 1,
    euTravelPercent = 2,
    euMs = 3,
    euPercent = 4,
    euCelsius = 5,
    euFahrenheit = 6,
    euBar = 7,
    euBarG = 8,
    euPsi = 9,
    euPsiG = 10,
    euVolt = 11,
    euTps = 12,
    euMps = 13,
    euKmh = 14,
    euMm = 15,
    euCm = 16,
    euInch = 17,
    euMph = 18,
};
constexpr int kEcuUnitCount = 19;

extern const std::array<TEcuParamDescr, kEcuParamCount> EcuParams;
extern const std::array<TEcuUnitDescr, kEcuUnitCount> EcuUnits;
extern const std::array<std::string_view, 8> EcuChannelNames;
extern const std::array<std::string_view, 5> LoggingStateNames;

// One default sensor of a device model: catalogue name, channel and slot.
struct TDefaultSensor {
    std::string_view Name;
    int32_t Channel;
    int Slot;
};

// What SetupDeviceModel installs for one device model.
struct TDeviceModelInfo {
    int ChannelCount;
    float ModelFactor;                            // only its being non-zero matters
    int32_t BatteryChannel;                       // "BAT" sensor in slot 5, range (0, 1024, BatteryFullScale)
    float BatteryFullScale;                       // volts
    std::span<const std::string_view> PinLabels;  // channel names; empty entries beyond the list
    std::span<const TOutputData> Outputs;
    std::span<const TDefaultSensor> DefaultSensors;
};

// The tables of models 3 to 7; nullptr for any other model.
const TDeviceModelInfo* DeviceModelInfo(uint32_t model);

#pragma pack(push, 1)

// clang-format off
// One sample of the logger, as stored in its memory, in log files and in the hand-over.
struct TLogSample {
    uint32_t Tick;            // sample counter; 0xFFFFFFFF: erased memory
    uint8_t FrontPulses;      // wraps 255 -> 0
    uint8_t RearPulses;
    uint16_t FrontPulseTime;  // pulse timer at the latest front pulse, SpeedScale us units
    uint16_t RearPulseTime;
    uint16_t Analog[6];       // raw 0..1023 of slots 3, 4, 0, 1, 2, 5; 0xFFFF: slot without sensor
};

// The logger's hardware configuration.
struct TConfigRecord {
    uint8_t FrontTeeth;
    uint8_t RearTeeth;
    float FrontCircumference;  // metres
    float RearCircumference;
    float FrontRadiusOffset;   // metres
    float RearRadiusOffset;
    float FrontTravel;         // metres
    float RearTravel;
    uint16_t FrontZeroRaw;     // raw travel reading at full extension
    uint16_t RearZeroRaw;
    float AccelCal[3][6];      // [input][position] raw readings
};

// The logger's logging set-up.
struct TLogSetup {
    uint8_t Flags;             // bit 0 saved by dialog, bit 1 rollover, bit 2 automatic start/stop
    uint8_t Reserved;
    uint16_t SpeedScale;       // microseconds per pulse-timer unit
    uint32_t SamplePeriod;     // microseconds between samples
    uint16_t StallSamples;
    uint16_t FiveSecondCount;
    uint16_t FrontSpeedConst;
    uint16_t RearSpeedConst;
};

// The logger's live state.
struct TLiveBlock {
    uint8_t FrontPulses;
    uint8_t RearPulses;
    uint16_t FrontPulseTime;
    uint16_t RearPulseTime;
    uint16_t Timer;
    uint8_t Unused8[2];
    int8_t LoggingState;       // index into LoggingStateNames
    uint8_t Unused11;
    uint32_t LogAddress;       // next write address in the log memory, bytes
};
// clang-format on

#pragma pack(pop)

static_assert(sizeof(TLogSample) == 22);
static_assert(offsetof(TLogSample, FrontPulses) == 4);
static_assert(offsetof(TLogSample, RearPulses) == 5);
static_assert(offsetof(TLogSample, FrontPulseTime) == 6);
static_assert(offsetof(TLogSample, RearPulseTime) == 8);
static_assert(offsetof(TLogSample, Analog) == 10);

static_assert(sizeof(TConfigRecord) == 102);
static_assert(offsetof(TConfigRecord, FrontCircumference) == 2);
static_assert(offsetof(TConfigRecord, RearCircumference) == 6);
static_assert(offsetof(TConfigRecord, FrontRadiusOffset) == 10);
static_assert(offsetof(TConfigRecord, RearRadiusOffset) == 14);
static_assert(offsetof(TConfigRecord, FrontTravel) == 18);
static_assert(offsetof(TConfigRecord, RearTravel) == 22);
static_assert(offsetof(TConfigRecord, FrontZeroRaw) == 26);
static_assert(offsetof(TConfigRecord, RearZeroRaw) == 28);
static_assert(offsetof(TConfigRecord, AccelCal) == 30);
static_assert(offsetof(TConfigRecord, AccelCal) + (1 * 6 + 4) * sizeof(float) == 70);

static_assert(sizeof(TLogSetup) == 16);
static_assert(offsetof(TLogSetup, SpeedScale) == 2);
static_assert(offsetof(TLogSetup, SamplePeriod) == 4);
static_assert(offsetof(TLogSetup, StallSamples) == 8);
static_assert(offsetof(TLogSetup, FiveSecondCount) == 10);
static_assert(offsetof(TLogSetup, FrontSpeedConst) == 12);
static_assert(offsetof(TLogSetup, RearSpeedConst) == 14);

static_assert(sizeof(TLiveBlock) == 16);
static_assert(offsetof(TLiveBlock, Timer) == 6);
static_assert(offsetof(TLiveBlock, LoggingState) == 10);
static_assert(offsetof(TLiveBlock, LogAddress) == 12);

// The records travel as raw bytes; the host must lay them out as the logger does.
static_assert(std::endian::native == std::endian::little, "records are copied as little-endian bytes");

// The logging set-up a configuration stream reader starts from.
constexpr TLogSetup kDefaultLogSetup{0, 0, 100, 20000, 3000, 500, 50, 50};

// One entry of the controller's channel table (in memory only).
struct TEcuAnInput {
    uint16_t Raw = 0;  // latest raw reading 0..1023
    float Param = 0;   // pull-up conductance in siemens; 0: no pull-up
    std::string Name;  // connector pin label
};
using TEcuAnInputs = std::vector<TEcuAnInput>;

}  // namespace zkt
