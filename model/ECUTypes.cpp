/*
 * Defines the constant tables declared in ECUTypes.h: parameter descriptions in ep order, unit
 * texts in eu order, channel and logging-state names, and the per-model data that DeviceModelInfo
 * hands out. Each parameter lists the units that suit it as one bit mask built with Unit.
 */
#include "ECUTypes.h"

namespace zkt {

namespace {

// Bit for one unit code; for example Unit(euG) is 1 << 1 = 2.
constexpr uint32_t Unit(int code) { return uint32_t{1} << code; }

}  // namespace

// Rows follow the ep codes. Front speed's mask is Unit(euTps) | Unit(euMps) | Unit(euKmh) = 0x1000
// | 0x2000 | 0x4000 = 0x7000; None has mask 0 and so suits no unit.
const std::array<TEcuParamDescr, kEcuParamCount> EcuParams = {{
    {"None", 0, 0, 0, 0},
    {"Front accel.", Unit(euG), -5, 5, 1},
    {"Lateral accel.", Unit(euG), -5, 5, 1},
    {"Vertical accel.", Unit(euG), -5, 5, 1},
    {"Front speed", Unit(euTps) | Unit(euMps) | Unit(euKmh), 0, 10, 1},
    {"Rear speed", Unit(euTps) | Unit(euMps) | Unit(euKmh), 0, 10, 1},
    {"Front travel", Unit(euTravelPercent) | Unit(euCm) | Unit(euInch), 0, 25, 1},
    {"Rear travel", Unit(euTravelPercent) | Unit(euCm) | Unit(euInch), 0, 25, 1},
    {"Battery Volt.", Unit(euVolt), 0, 16, 0},
    {"Ambiant temp.", Unit(euCelsius) | Unit(euFahrenheit), 0, 50, 0},
    {"Logging status", 0, 0, 4, 0},
    {"X accel.", Unit(euG), -5, 5, 0},
    {"Y accel.", Unit(euG), -5, 5, 0},
    {"Z accel.", Unit(euG), -5, 5, 0},
}};

// Texts are Windows-1252: 0xB0 is the degree sign.
const std::array<TEcuUnitDescr, kEcuUnitCount> EcuUnits = {{
    {" V", 3},
    {"g", 2},
    {"%", 1},
    {" ms", 2},
    {"%", 0},
    // clang-format off
    {"\xB0" "C", 0},
    {"\xB0" "F", 0},
    // clang-format on
    {" bar", 3},
    {" barg", 3},
    {" psi", 1},
    {" psig", 1},
    {" V", 1},
    {"tps", 2},
    {"m/s", 1},
    {"km/h", 1},
    {"mm", 0},
    {"cm", 1},
    {"in.", 2},
    {"mi/h", 1},
}};

const std::array<std::string_view, 8> EcuChannelNames = {"Front accel.", "Lateral accel.", "Vert accel.",
                                                         "Front travel", "Rear travel",    "Battery",
                                                         "Atm pressure", "Internal temp"};

// Five names, so a logging-state index must lie in 0..4.
const std::array<std::string_view, 5> LoggingStateNames = {"Waiting", "Pre-logging", "Logging", "Post-logging", "Full"};

namespace {

// Nine labels, one for each of model 7's nine channels; the last one is empty.
constexpr std::array<std::string_view, 9> kModel7Pins = {"16", "17", "18", "19", "20", "21", "12", "13", ""};

const std::array<TOutputData, 6> kModel7Outputs = {{
    {"INJ", "7", 0, 1, -1},
    {"PWM_LS", "8", 0, 1, -1},
    {"LS1", "1", 0, 1, -1},
    {"LS2", "2", 0, 1, -1},
    {"LS3", "3", 0, 1, -1},
    {"LS4", "4", 0, 1, -1},
}};

// Each row puts a catalogue sensor on a channel in a slot; for example, the first ADXL5 reads
// channel 2 into slot 0.
constexpr std::array<TDefaultSensor, 5> kModel7Sensors = {{
    {"ADXL5", 2, 0},
    {"ADXL5", 3, 1},
    {"ADXL5", 6, 2},
    {"Potentiometer", 0, 3},
    {"Potentiometer", 1, 4},
}};

constexpr std::array<TDefaultSensor, 1> kModel6Sensors = {{{"MCP9700", 15, 7}}};

// Models 3 to 6 show nothing per channel, so their pin labels and outputs are left empty.
const TDeviceModelInfo kModels[] = {
    {12, 16.0f, 8, 15.0f, {}, {}, {}},                                  // 3
    {12, 16.0f, 8, 15.0f, {}, {}, {}},                                  // 4
    {9, 6.4f, 8, 17.88f, {}, {}, {}},                                   // 5
    {16, 6.4f, 14, 18.4f, {}, {}, kModel6Sensors},                      // 6
    {9, 10.0f, 8, 18.4f, kModel7Pins, kModel7Outputs, kModel7Sensors},  // 7
};

}  // namespace

const TDeviceModelInfo* DeviceModelInfo(uint32_t model)
{
    // The range test keeps the index inside the five rows of kModels; the unsigned argument leaves
    // no negative case.
    if (model < 3 || model > 7)
        return nullptr;
    // Model 5 gives index 2: 9 channels, with the battery on channel 8 and a 17.88 V full scale.
    return &kModels[model - 3];
}

}  // namespace zkt
