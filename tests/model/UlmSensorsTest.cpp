#include "UlmSensors.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zkt {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A controller whose channel 0 reads what a test needs, for sensors made on that channel.
struct OneChannel : TController {
    OneChannel() { Inputs.resize(1); }
};

TEST(UlmSensors, CatalogueSensorsConvertRawAndPhysicalValues)
{
    struct Case {
        const char* name;
        float param;
        bool map;  // MapValue of a physical value, else RawToValue of a raw reading
        float input;
        float expected;  // NaN and infinities compare exactly
        float tolerance;
    };
    const Case cases[] = {
        {"MCP9700", 0, false, 0, -50, 0},
        {"MCP9700", 0, false, 102, -0.1953125f, 1e-6f},
        {"MCP9700", 0, false, 512, 200, 0},
        {"MCP9700", 0, false, 600, kInf, 0},
        {"MCP9700", 0, false, 1024, kNaN, 0},
        {"MCP9700", 0, false, -1, kNaN, 0},
        {"Denso TN079800", 0, false, 10, -kInf, 0},
        {"Bosch TMAP-T", 0.0005f, false, 512, 26.4228f, 1e-3f},  // R = 2000 ohms
        {"Bosch TMAP-T", 0, false, 512, kNaN, 0},                // no pull-up, no value
        {"Bosch TMAP-T", 0.0005f, false, 1024, kNaN, 0},
        {"Potentiometer", 0, false, 512, 50, 0},  // range (0, 1024, 100) on creation
        {"BatCapacity", 0, true, 12.45f, 1, 1e-6f},
        {"BatCapacity", 0, true, 11.0f, 0.15f, 1e-6f},
        {"BatCapacity", 0, true, 13.0f, 1.2291667f, 1e-5f},  // not clamped
        {"BatCapacity", 0, true, 8.0f, -0.0208333f, 1e-6f},
    };
    OneChannel controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.input));
        std::unique_ptr<TSensor> sensor = CreateSensorByName(&controller, c.name, 0, c.param);
        ASSERT_NE(sensor, nullptr);
        float value;
        if (c.map) {
            value = sensor->MapValue(c.input);
        } else {
            value = sensor->RawToValue(static_cast<int32_t>(c.input));
            if (c.input >= 0 && c.input <= 1023) {
                controller.Inputs[0].Raw = static_cast<uint16_t>(c.input);
                const float viaChannel = sensor->GetValue();
                EXPECT_TRUE(viaChannel == value || (std::isnan(viaChannel) && std::isnan(value)));
            }
        }
        if (std::isnan(c.expected) || std::isinf(c.expected))
            EXPECT_TRUE(std::isnan(c.expected) ? std::isnan(value) : value == c.expected) << value;
        else
            EXPECT_NEAR(value, c.expected, c.tolerance);
    }
}

TEST(UlmSensors, InverseLawsAndSlopes)
{
    std::unique_ptr<TSensor> mcp = CreateSensorByName(nullptr, "MCP9700", 0, 0);
    EXPECT_FLOAT_EQ(mcp->ValueToRaw(0), 102.4f);
    EXPECT_FLOAT_EQ(mcp->Slope(), 250.0f / 512);
    EXPECT_EQ(mcp->ZeroRaw(), 0);
    EXPECT_EQ(mcp->RawSpan(), 512);
    // The resistance is rounded to whole ohms before it becomes a raw value: 2000 ohms is raw 512.
    std::unique_ptr<TSensor> tmap = CreateSensorByName(nullptr, "Bosch TMAP-T", 0, 0.0005f);
    EXPECT_FLOAT_EQ(tmap->ValueToRaw(26.4228f), 512.0f);
    tmap->Param = 0;
    EXPECT_EQ(tmap->ValueToRaw(20), 1e8f);
    tmap->Param = 1e-8f;  // as a single just below 1e-8
    EXPECT_EQ(tmap->ValueToRaw(20), 1e8f);
    EXPECT_THROW(tmap->MapValue(1), Exception);  // only a mapper maps

    // The mid values of the segments are exact: 0.25 + 16777215 lies further from 2 x 8388607.5
    // than 16777215 + 0.125, though not once rounded to singles.
    TVoltSensor odd(nullptr, "odd", 0, 0);
    odd.Points = std::make_shared<VoltArray>(VoltArray{{0, 0.25f}, {100, 16777215}, {200, 0.125f}});
    EXPECT_EQ(odd.ValueToRaw(8388607.5f), 150);

    // One rounding at the end: 595.957214, where a single quotient first gives 595.957275.
    TProportionalSensor travel(nullptr, "Potentiometer", 0, 0);
    travel.SetRange(600, -424, 0.2533f);
    EXPECT_EQ(travel.ValueToRaw(0x1.0626d4p-10f), 0x1.29fa86p+9f);
}

TEST(UlmSensors, CreateSensorByNameMatchesExactNamesOnly)
{
    EXPECT_EQ(BuildSensorCatalogue().size(), 22u);
    EXPECT_EQ(CreateSensorByName(nullptr, "bat", 5, 0), nullptr);
    EXPECT_EQ(CreateSensorByName(nullptr, "No such sensor", 5, 0), nullptr);

    std::unique_ptr<TSensor> bat = CreateSensorByName(nullptr, "BAT", 5, 0.25f);
    auto* proportional = dynamic_cast<TProportionalSensor*>(bat.get());
    ASSERT_NE(proportional, nullptr);
    EXPECT_EQ(bat->Name, "BAT");
    EXPECT_EQ(bat->Channel, 5);
    EXPECT_EQ(bat->Param, 0.25f);
    EXPECT_EQ(proportional->RawZero, 0);
    EXPECT_EQ(proportional->RawFull, 1024);
    EXPECT_EQ(proportional->FullScale, 100.0f);

    EXPECT_NE(dynamic_cast<TPhysMapper*>(CreateSensorByName(nullptr, "BatCapacity", 0, 0).get()), nullptr);
    // Sensors of one entry share its table.
    auto a = CreateSensorByName(nullptr, "Honda Temp", 0, 0);
    auto b = CreateSensorByName(nullptr, "Honda Temp", 1, 0);
    EXPECT_EQ(dynamic_cast<TResSensor&>(*a).Points, dynamic_cast<TResSensor&>(*b).Points);
    EXPECT_EQ(dynamic_cast<TResSensor&>(*a).Points->size(), 18u);
}

TEST(UlmSensors, RangeRecordRoundTripAndOlderForm)
{
    TProportionalSensor written(nullptr, "Potentiometer", 0, 0);
    written.SetRange(600, -424, 0.2533f);
    TMemoryStream stream;
    written.SaveToStream(stream);
    // 0xFFFF0258, 0xFFFFFE58 and the single 0.2533 (0x3E81B08A), little-endian.
    const std::vector<uint8_t> golden = {0x58, 0x02, 0xFF, 0xFF, 0x58, 0xFE, 0xFF, 0xFF, 0x8A, 0xB0, 0x81, 0x3E};
    EXPECT_EQ(stream.Bytes(), golden);

    stream.SetPosition(0);
    TProportionalSensor read(nullptr, "Potentiometer", 0, 0);
    read.LoadFromStream(stream);
    EXPECT_EQ(read.RawZero, 600);
    EXPECT_EQ(read.RawFull, -424);
    EXPECT_EQ(read.FullScale, 0.2533f);

    // The older record: zero and full only, 8 bytes.
    TMemoryStream older(std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x04, 0, 0, 0xEE});
    read.LoadFromStream(older);
    EXPECT_EQ(read.RawZero, 0);
    EXPECT_EQ(read.RawFull, 1024);
    EXPECT_EQ(read.FullScale, 100.0f);
    EXPECT_EQ(older.Position(), 8);

    // A full equal to the zero keeps the range but takes the full scale.
    TMemoryStream empty(std::vector<uint8_t>{0x10, 0, 0xFF, 0xFF, 0x10, 0, 0, 0, 0, 0, 0x80, 0x3F});
    read.LoadFromStream(empty);
    EXPECT_EQ(read.RawZero, 0);
    EXPECT_EQ(read.RawFull, 1024);
    EXPECT_EQ(read.FullScale, 1.0f);
}

TEST(UlmSensors, EmptyRangeGivesNoValueInsteadOfAnInfinity)
{
    TProportionalSensor sensor(nullptr, "BAT", 0, 0);
    sensor.SetRange(100, 100, 5.0f);
    EXPECT_TRUE(std::isnan(sensor.RawToValue(200)));
}

TEST(UlmSensors, GetValueFailsOnAChannelOutsideTheTable)
{
    OneChannel controller;
    for (int32_t channel : {-1, 1}) {
        std::unique_ptr<TSensor> sensor = CreateSensorByName(&controller, "MCP9700", channel, 0);
        try {
            sensor->GetValue();
            ADD_FAILURE() << "no exception for channel " << channel;
        } catch (const EUndefinedParam& e) {
            EXPECT_STREQ(e.what(), "Undefined channel");
        }
    }
    EXPECT_THROW(CreateSensorByName(nullptr, "MCP9700", 0, 0)->GetValue(), EUndefinedParam);
}

}  // namespace
}  // namespace zkt
